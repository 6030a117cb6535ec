#include "platform/TerminationSignalWatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <utility>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_pipe[2] = {-1, -1};
volatile std::sig_atomic_t s_requested = 0;

void onSignal(int)
{
    // Only async-signal-safe work here: the flag serves start-up, which runs no event loop yet;
    // the event loop reads the byte and quits.
    s_requested = 1;
    if (s_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
    }
}

} // namespace

TerminationSignalWatcher::TerminationSignalWatcher(QObject *parent)
    : QObject(parent)
{
    s_requested = 0;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_pipe) == 0) {
        // A burst of signals must never block the handler on a full socket.
        ::fcntl(s_pipe[1], F_SETFL, ::fcntl(s_pipe[1], F_GETFL) | O_NONBLOCK);
        m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(s_pipe[0], &byte, 1);
            if (m_quit)
                m_quit();
            else
                QCoreApplication::quit();
            emit terminationRequested();
        });
    } else {
        s_pipe[0] = s_pipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void TerminationSignalWatcher::setQuit(std::function<void()> quit)
{
    m_quit = std::move(quit);
}

bool TerminationSignalWatcher::requested()
{
    return s_requested != 0;
}

TerminationSignalWatcher::~TerminationSignalWatcher()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : s_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
