#include "platform/sim/SimFileWatch.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform::sim {

SimFileWatch::SimFileWatch(const QString &filePath, int fallbackIntervalMs)
    : m_fileName(QFile::encodeName(QFileInfo(filePath).fileName()))
    , m_fallbackIntervalMs(fallbackIntervalMs)
    , m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_inotify < 0)
        return;
    // The folder, not the file: a state file is replaced by renaming a new one over it.
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    if (::inotify_add_watch(m_inotify, folder.constData(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ATTRIB)
        < 0) {
        ::close(m_inotify);
        m_inotify = -1;
    }
}

SimFileWatch::~SimFileWatch()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_stop >= 0)
        ::close(m_stop);
}

bool SimFileWatch::wait()
{
    for (;;) {
        pollfd fds[2] = {{m_stop, POLLIN, 0}, {m_inotify, POLLIN, 0}};
        const int watched = m_inotify >= 0 ? 2 : 1;
        const int ready = ::poll(fds, nfds_t(watched), m_inotify >= 0 ? -1 : m_fallbackIntervalMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (fds[0].revents != 0)
            return false;
        if (ready <= 0 || watched == 1)
            return true;
        if (drainEvents())
            return true;
    }
}

void SimFileWatch::stop()
{
    const quint64 one = 1;
    // Adding one to the counter of an eventfd opened here cannot fail.
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
}

bool SimFileWatch::drainEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool named = false;
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0)
            return named;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // An overflowed queue may have dropped the file's own event.
            if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && std::strcmp(event->name, m_fileName.constData()) == 0))
                named = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace platform::sim
