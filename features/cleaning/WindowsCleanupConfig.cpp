#include "features/cleaning/WindowsCleanupConfig.h"

#include <algorithm>
#include <system_error>
#include <thread>

WindowsCleanupConfig WindowsCleanupConfig::scaled(double factor) const
{
    const auto scale = [factor](Ms value) { return Ms(std::max<long long>(1, (long long)(double(value.count()) * factor))); };
    WindowsCleanupConfig config = *this;
    config.waitSlice = scale(waitSlice);
    config.pollInterval = scale(pollInterval);
    config.scanTimeout = scale(scanTimeout);
    config.cancelGrace = scale(cancelGrace);
    config.purgeTimeout = scale(purgeTimeout);
    config.shutdownWait = scale(shutdownWait);
    return config;
}

bool WindowsCleanupConfig::startDetachedThread(std::function<void()> body)
{
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}
