#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <future>
#include <memory>

// The ordered writer of the process's state: every write and sync of a state file goes through its
// one thread, so that the thread that asks (the GUI thread above all) never waits for the disk,
// and the disk sees the writes in the order they were asked for:
// - a later write of a file never overtakes an earlier one, and a write asked for after another
//   (of any file) reaches the disk after it, so a journal that must be on disk before a change
//   starts is, once the change waits for its ticket (or for everything asked before it);
// - a replacement of a file not yet begun is dropped when a newer one of the same file is asked
//   for while it is the last thing queued (those who wait for it then wait for the newer one); one
//   with other writes queued after it stays, since those were asked for after it and must reach
//   the disk after it;
// - flush() waits for everything asked for so far; the program flushes when it quits, and the
//   writer flushes once more when the process ends.
// Thread-safe.
class StateFileWriter
{
public:
    struct Outcome
    {
        bool ok = true;
        // Why it failed, in English, for the log.
        QString error;
        // It failed for want of room: the disk, or the user's quota on it, is full. Freeing space
        // mends it, which the user is told.
        bool diskFull = false;
        // It failed because the folder may not be written: its disk is read-only (readOnly), or
        // the folder's permissions do not let this program write there (denied). Neither is
        // damage, and freeing space does not mend it.
        bool readOnly = false;
        bool denied = false;
        // A replacement failed after its new content was begun beside the file: in writing it
        // or in putting it in place, not in making room for it.
        bool begun = false;
    };
    // Called on the writer's thread when the write is on disk, or failed.
    using Done = std::function<void(const Outcome &outcome)>;

    // A write asked for: wait() blocks until it is done and gives its outcome.
    class Ticket
    {
    public:
        Ticket() = default;
        bool isValid() const { return m_outcome.valid(); }
        bool isDone() const;
        Outcome wait() const;

    private:
        friend class StateFileWriter;
        explicit Ticket(std::shared_future<Outcome> outcome)
            : m_outcome(std::move(outcome))
        {
        }
        std::shared_future<Outcome> m_outcome;
    };

    static StateFileWriter &instance();
    // A ticket of something that needed no write (a routine save skipped), done with outcome.
    static Ticket finished(const Outcome &outcome);

    // Replaces the file whole: written beside it, synced, renamed over it, the rename synced.
    Ticket replace(const QString &path, const QByteArray &bytes, Done done = {});
    // A job of the caller's own, in order with the writes (files that change together, an append
    // that must be synced). It returns false with *error set when it failed.
    Ticket run(const QString &path, std::function<bool(QString *error)> job, Done done = {});
    // The same, for a job that tells a full disk from other failures.
    Ticket run(const QString &path, std::function<bool(Outcome *outcome)> job, Done done = {});
    // Blocks until every write asked for so far is done.
    void flush();
    // Blocks until every write of the file asked for so far is done (a read of the file in this
    // process then sees the newest content asked for).
    void flush(const QString &path);

    // The atomic replacement itself, on the calling thread (for jobs and for files written
    // whole on a worker: exports, journals of their own). Every step is checked: the bytes all
    // written, flushed, synced and renamed into place, or the file stays as it was and nothing
    // of the attempt is left beside it.
    static bool replaceNow(const QString &path, const QByteArray &bytes, Outcome *outcome = nullptr);
    static bool replaceNow(const QString &path, const QByteArray &bytes, QString *error);
    // Appends bytes to a file opened for appending without a buffer (QIODevice::Unbuffered) and
    // syncs them; when they are not all on disk, the file is cut back to where it was, so that
    // nothing half-written stays in front of the next append. False when it is not on disk.
    static bool appendNow(QFileDevice &file, const QByteArray &bytes, Outcome *outcome);
    // Whether the folder's disk has room for bytes more: a file of that size is written there,
    // synced and removed again. For a change whose records are written as it goes (an undo), so
    // that one that cannot record its first step does not begin.
    static bool roomFor(const QString &folder, qint64 bytes, Outcome *outcome);
    // Makes a rename in the folder durable.
    static void syncFolder(const QString &folder);
    // Puts what was written to the open file on disk.
    static bool syncFile(QFileDevice &file, Outcome *outcome = nullptr);
    // The outcome of a call on file that failed just before on this thread (an open of the
    // caller's own), with what the caller tried: why it failed, a full disk or a refusal among them.
    static Outcome lastCallFailed(const QFileDevice &file, const QString &what);
    // Whether a system error code says the disk, or the user's quota on it, is full.
    static bool isDiskFullError(int systemError);
    // Whether a system error code says the disk is read-only, or the folder's permissions do not
    // let the program write there.
    static bool isReadOnlyError(int systemError);
    static bool isDeniedError(int systemError);

    StateFileWriter(const StateFileWriter &) = delete;
    StateFileWriter &operator=(const StateFileWriter &) = delete;

private:
    StateFileWriter();
    ~StateFileWriter();
    struct Private;
    std::unique_ptr<Private> d;
};
