#include "platform/Machine.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>

namespace platform {

namespace {
std::mutex s_installMutex;
std::shared_ptr<Machine> s_owner;
std::shared_ptr<Machine> s_previous;
std::atomic<Machine *> s_current{nullptr};
} // namespace

Machine &Machine::current()
{
    Machine *machine = s_current.load(std::memory_order_acquire);
    Q_ASSERT_X(machine, "platform::Machine::current", "no machine installed");
    return *machine;
}

bool Machine::isInstalled()
{
    return s_current.load(std::memory_order_acquire) != nullptr;
}

void Machine::install(std::shared_ptr<Machine> machine)
{
    std::lock_guard lock(s_installMutex);
    s_current.store(machine.get(), std::memory_order_release);
    // The previous machine may still be in use by a finishing job of a test; it is kept until
    // the next install so that such a job never touches freed memory.
    s_previous = std::move(s_owner);
    s_owner = std::move(machine);
}

} // namespace platform
