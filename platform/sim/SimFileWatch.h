#pragma once

#include <QByteArray>
#include <QString>

namespace platform::sim {

// Lets a thread of the simulated machine sleep until a state file changes: the kernel (inotify on
// the file's folder) wakes it when the file is written, replaced or removed, so a waiting watcher
// costs nothing. Where inotify is not available it wakes at a fixed interval instead. Created
// before the file is first read, so no change after that read is missed.
class SimFileWatch
{
public:
    SimFileWatch(const QString &filePath, int fallbackIntervalMs);
    ~SimFileWatch();
    SimFileWatch(const SimFileWatch &) = delete;
    SimFileWatch &operator=(const SimFileWatch &) = delete;

    // Blocks until the file may have changed (true) or stop() was called (false).
    bool wait();
    // From any thread: ends the current and every later wait.
    void stop();

private:
    // Reads the queued events; true when one names the file.
    bool drainEvents();

    QByteArray m_fileName;
    int m_fallbackIntervalMs;
    int m_inotify = -1;
    int m_stop = -1;
};

} // namespace platform::sim
