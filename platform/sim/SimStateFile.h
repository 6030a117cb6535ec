#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <functional>

namespace platform::sim {

// One file of the simulated machine's state. Several processes share the machine (the program,
// the stand-in for Windows programs, a second instance), so every change is made under a lock
// file on the freshest content and replaced whole by a rename; readers keep a cached copy and
// reload only when the file on disk is another one than the copy came from.
class SimStateFile
{
public:
    explicit SimStateFile(const QString &path);

    QString path() const { return m_path; }

    // The current content (empty object when the file is missing or unreadable).
    QJsonObject read();
    // Runs change on the current content under the lock and saves the result when change
    // returns true. False when the lock could not be taken or the file not written.
    bool update(const std::function<bool(QJsonObject &)> &change);
    // The same on the object under one member of the content (empty when there is none).
    bool updateObject(const QString &member, const std::function<bool(QJsonObject &)> &change);

    // Raw form for state that keeps its own in-memory model (the registry). load() gives the
    // bytes when the file changed since the last load or save, and sets *changed.
    struct Stamp
    {
        quint64 inode = 0;
        qint64 mtimeNs = 0;
        qint64 size = -1;
        bool operator==(const Stamp &) const = default;
    };
    Stamp currentStamp() const;
    static QByteArray readBytes(const QString &path);
    // Replaces the file atomically and returns the stamp of the written file.
    static bool writeBytes(const QString &path, const QByteArray &bytes, Stamp *stamp);

    // A held cross-process lock on the file (a ".lock" file beside it).
    class Lock
    {
    public:
        explicit Lock(const QString &path);
        ~Lock();
        bool isLocked() const { return m_locked; }

    private:
        struct Private;
        Private *d;
        bool m_locked = false;
    };

private:
    QString m_path;
    QMutex m_mutex;
    QJsonObject m_cache;
    Stamp m_stamp;
};

} // namespace platform::sim
