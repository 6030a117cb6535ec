#pragma once

#include "platform/statefile/StateFile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

namespace platform::sim {

// One file of the simulated machine's state. Several processes share the machine (the program,
// the stand-in for Windows programs, a second instance), so every change is made under a lock
// file on the freshest content and replaced whole by a rename; readers keep a cached copy and
// reload only when the file on disk is another one than the copy came from.
//
// The simulated Windows is the user's machine: its files follow the state-file rule. A file that
// cannot be read (not a JSON object, not one its readers read, a folder, far too large,
// unreadable) is told through the
// process's state-file reporter and copied aside ("<name>.bad"), and it stays where it is, so
// that every process sharing the machine meets it alike: what the machine answers from it is a
// failed query, never an empty state, and no change replaces it with content made from nothing.
class SimStateFile
{
public:
    explicit SimStateFile(const QString &path);

    QString path() const { return m_path; }

    // The current content: an empty object when the file is missing, and when it cannot be read,
    // which *readable (when given) tells.
    QJsonObject read(bool *readable = nullptr);
    // Whether the file reads (a missing one does).
    bool readable();
    // Runs change on the current content under the lock and saves the result when change
    // returns true. False when the lock could not be taken, the file cannot be read, or it was
    // not written.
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
    // The bytes of a file, for a copy of it; none for anything but a file or a file that cannot
    // be read, so that a copy is never taken from, or put back as, an empty one by mistake.
    static std::optional<QByteArray> readBytes(const QString &path);
    // The file's content under the state-file rule, through keeper (made to keep damaged files
    // in place): false when it cannot be read or is no JSON object of the members the machine's
    // readers read of it (told, and copied aside).
    static bool readObject(StateFile &keeper, QJsonObject *content);
    // Those members, for a file of the machine by its name: none for a file whose readers take
    // any object.
    static const StateFile::JsonMembers &membersOf(const QString &path);
    // Replaces the file atomically and returns the stamp of the written file.
    static bool writeBytes(const QString &path, const QByteArray &bytes, Stamp *stamp);

    // A held cross-process lock on the file (a ".lock" file beside it).
    class Lock
    {
    public:
        explicit Lock(const QString &path);
        ~Lock();
        bool isLocked() const { return m_locked; }
        // Why the lock file could not be made or opened (the system's error code: a read-only
        // disk, a folder that may not be written, a full disk); 0 when it was, or when the lock
        // was held by another holder for too long.
        int openError() const { return m_openError; }

    private:
        struct Private;
        Private *d;
        bool m_locked = false;
        int m_openError = 0;
    };

private:
    QString m_path;
    QMutex m_mutex;
    StateFile m_keeper;
    QJsonObject m_cache;
    bool m_cacheReadable = true;
    Stamp m_stamp;
};

} // namespace platform::sim
