#include "platform/statefile/StateFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString keyOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::atomic_bool flushAtAppEndRegistered{false};

// What is still queued when the application object goes is written then, while the toolkit's
// own globals (which some writes use) still stand: after main() returns they go one by one.
void flushAtAppEnd()
{
    flushAtAppEndRegistered = false;
    StateFileWriter::instance().flush();
}

void registerFlushAtAppEnd()
{
    if (QCoreApplication::instance() && !flushAtAppEndRegistered.exchange(true))
        qAddPostRoutine(flushAtAppEnd);
}

#if defined(Q_OS_WIN)
constexpr int kDiskFullError = ERROR_DISK_FULL;
#else
constexpr int kDiskFullError = ENOSPC;
#endif

// The code of the system call that just failed.
int lastSystemError()
{
#if defined(Q_OS_WIN)
    return int(::GetLastError());
#else
    return errno;
#endif
}

QString systemErrorText(int systemError)
{
#if defined(Q_OS_WIN)
    return QStringLiteral("system error %1").arg(systemError);
#else
    return QString::fromLocal8Bit(std::strerror(systemError));
#endif
}

bool failed(StateFileWriter::Outcome *outcome, const QString &what, int systemError)
{
    if (outcome) {
        outcome->ok = false;
        outcome->error = what;
        outcome->diskFull = StateFileWriter::isDiskFullError(systemError);
        outcome->readOnly = StateFileWriter::isReadOnlyError(systemError);
        outcome->denied = StateFileWriter::isDeniedError(systemError);
    }
    return false;
}

// Writes all of bytes through the file's handle, with no buffer between them and the disk, going
// on after a short write until the system says why it cannot take more.
bool writeAll(QFileDevice &file, const QByteArray &bytes, StateFileWriter::Outcome *outcome)
{
    qint64 done = 0;
    while (done < bytes.size()) {
#if defined(Q_OS_WIN)
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
#else
        const qint64 written = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
#endif
        if (written <= 0) {
            const int error = written == 0 ? 0 : lastSystemError();
            return failed(outcome,
                          QStringLiteral("only %1 of its %2 bytes could be written (%3)")
                              .arg(done)
                              .arg(bytes.size())
                              .arg(written == 0 ? QStringLiteral("the system took no more") : systemErrorText(error)),
                          error);
        }
        done += written;
    }
    return true;
}

} // namespace

struct StateFileWriter::Private
{
    struct Job
    {
        quint64 seq = 0;
        QString key;
        QString path;
        // A replacement (bytes) or a job of the caller's own (work).
        bool replacement = false;
        QByteArray bytes;
        std::function<bool(Outcome *)> work;
        std::vector<std::promise<Outcome>> promises;
        std::vector<Done> dones;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable progressed;
    std::deque<std::unique_ptr<Job>> queue;
    quint64 nextSeq = 1;
    // Every job up to this one is done (jobs run one at a time, in order).
    quint64 completed = 0;
    QHash<QString, quint64> lastOfFile;
    bool stopping = false;
    std::thread thread;

    Ticket enqueue(std::unique_ptr<Job> job, Done done)
    {
        registerFlushAtAppEnd();
        std::promise<Outcome> promise;
        Ticket ticket(promise.get_future().share());
        {
            std::lock_guard lock(mutex);
            if (job->replacement && !queue.empty() && queue.back()->replacement && queue.back()->key == job->key) {
                // The newer content of a file makes a replacement not yet begun pointless; those
                // who wait for it wait for this one. Only the last job queued is replaced so: one
                // further back has writes after it that it must reach the disk before.
                for (auto &earlier : queue.back()->promises)
                    job->promises.push_back(std::move(earlier));
                for (auto &earlier : queue.back()->dones)
                    job->dones.push_back(std::move(earlier));
                queue.pop_back();
            }
            job->seq = nextSeq++;
            job->promises.push_back(std::move(promise));
            if (done)
                job->dones.push_back(std::move(done));
            lastOfFile.insert(job->key, job->seq);
            queue.push_back(std::move(job));
        }
        wake.notify_one();
        return ticket;
    }

    void loop()
    {
        for (;;) {
            std::unique_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty())
                    return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            Outcome outcome;
            if (job->replacement)
                outcome.ok = replaceNow(job->path, job->bytes, &outcome);
            else
                outcome.ok = job->work(&outcome);
            if (!outcome.ok && outcome.error.isEmpty())
                outcome.error = QStringLiteral("it could not be written");
            for (const Done &done : job->dones)
                done(outcome);
            // What the job holds (the store a write was asked for) is gone before anyone who
            // waited for it goes on: an owner opened again after a flush reads its file afresh.
            std::vector<std::promise<Outcome>> promises = std::move(job->promises);
            const quint64 seq = job->seq;
            const QString key = job->key;
            job.reset();
            for (auto &promise : promises)
                promise.set_value(outcome);
            {
                std::lock_guard lock(mutex);
                completed = seq;
                if (lastOfFile.value(key) == seq)
                    lastOfFile.remove(key);
            }
            progressed.notify_all();
        }
    }

    void waitUntil(quint64 seq)
    {
        // A job (or a done) that waits for the writer would wait for itself: what it asks for
        // runs after it in any case.
        if (std::this_thread::get_id() == thread.get_id())
            return;
        std::unique_lock lock(mutex);
        progressed.wait(lock, [this, seq] { return completed >= seq; });
    }
};

bool StateFileWriter::Ticket::isDone() const
{
    return m_outcome.valid() && m_outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

StateFileWriter::Outcome StateFileWriter::Ticket::wait() const
{
    return m_outcome.valid() ? m_outcome.get() : Outcome{false, QStringLiteral("nothing was asked")};
}

StateFileWriter::Ticket StateFileWriter::finished(const Outcome &outcome)
{
    std::promise<Outcome> promise;
    promise.set_value(outcome);
    return Ticket(promise.get_future().share());
}

StateFileWriter &StateFileWriter::instance()
{
    // Never destroyed: the process's last writes (at exit, from other libraries' cleanup) still
    // find it. What is queued when the process ends is written first.
    static StateFileWriter *const writer = [] {
        auto *made = new StateFileWriter;
        std::atexit([] { StateFileWriter::instance().flush(); });
        return made;
    }();
    return *writer;
}

StateFileWriter::StateFileWriter()
    : d(std::make_unique<Private>())
{
    d->thread = std::thread([this] { d->loop(); });
}

StateFileWriter::~StateFileWriter()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_one();
    d->thread.join();
}

StateFileWriter::Ticket StateFileWriter::replace(const QString &path, const QByteArray &bytes, Done done)
{
    auto job = std::make_unique<Private::Job>();
    job->key = keyOf(path);
    job->path = path;
    job->replacement = true;
    job->bytes = bytes;
    return d->enqueue(std::move(job), std::move(done));
}

StateFileWriter::Ticket StateFileWriter::run(const QString &path, std::function<bool(QString *error)> work, Done done)
{
    return run(
        path, [work = std::move(work)](Outcome *outcome) { return work(&outcome->error); }, std::move(done));
}

StateFileWriter::Ticket StateFileWriter::run(const QString &path, std::function<bool(Outcome *outcome)> work, Done done)
{
    auto job = std::make_unique<Private::Job>();
    job->key = keyOf(path);
    job->path = path;
    job->work = std::move(work);
    return d->enqueue(std::move(job), std::move(done));
}

void StateFileWriter::flush()
{
    quint64 last = 0;
    {
        std::lock_guard lock(d->mutex);
        last = d->nextSeq - 1;
    }
    d->waitUntil(last);
}

void StateFileWriter::flush(const QString &path)
{
    quint64 last = 0;
    {
        std::lock_guard lock(d->mutex);
        last = d->lastOfFile.value(keyOf(path));
    }
    if (last > 0)
        d->waitUntil(last);
}

bool StateFileWriter::replaceNow(const QString &path, const QByteArray &bytes, Outcome *outcome)
{
    const QString folder = QFileInfo(path).path();
    QDir().mkpath(folder);
    // QSaveFile writes beside the file and renames it over the file. It is opened without a
    // buffer and each step is checked here: Qt 6.4's QSaveFile holds a small write in its buffer
    // and commits even when writing that buffer out at the close fails, which on a full disk put
    // an empty file over the good one. Left uncommitted, it removes what it wrote.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = lastSystemError();
        return failed(outcome, QStringLiteral("its new content could not be begun (%1)").arg(file.errorString()), error);
    }
    if (outcome)
        outcome->begun = true;
    if (!writeAll(file, bytes, outcome) || !syncFile(file, outcome)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        const int error = lastSystemError();
        return failed(outcome, QStringLiteral("its new content could not be put in place (%1)").arg(file.errorString()), error);
    }
    syncFolder(folder);
    return true;
}

bool StateFileWriter::replaceNow(const QString &path, const QByteArray &bytes, QString *error)
{
    Outcome outcome;
    const bool ok = replaceNow(path, bytes, &outcome);
    if (!ok && error)
        *error = outcome.error;
    return ok;
}

bool StateFileWriter::roomFor(const QString &folder, qint64 bytes, Outcome *outcome)
{
    QDir().mkpath(folder);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".room-XXXXXX")));
    if (!probe.open()) {
        const int error = lastSystemError();
        return failed(outcome, QStringLiteral("no file can be made there (%1)").arg(probe.errorString()), error);
    }
    // Written, not merely sized: a file extended without data takes no room on most disks. The
    // temporary file goes when it is closed.
    return writeAll(probe, QByteArray(bytes, '\0'), outcome) && syncFile(probe, outcome);
}

bool StateFileWriter::appendNow(QFileDevice &file, const QByteArray &bytes, Outcome *outcome)
{
    const qint64 before = file.size();
    if (writeAll(file, bytes, outcome) && syncFile(file, outcome))
        return true;
    // What did reach the file would stand in front of the next append, half a record.
    if (!file.resize(before) && outcome)
        outcome->error += QStringLiteral("; it could not be cut back (%1)").arg(file.errorString());
    return false;
}

bool StateFileWriter::syncFile(QFileDevice &file, Outcome *outcome)
{
    if (!file.flush()) {
        const int error = file.error() == QFileDevice::ResourceError ? kDiskFullError : lastSystemError();
        return failed(outcome, QStringLiteral("it could not be written out (%1)").arg(file.errorString()), error);
    }
#if defined(Q_OS_WIN)
    if (::_commit(file.handle()) != 0)
        return failed(outcome, QStringLiteral("it could not be synced to the disk"), int(::GetLastError()));
#else
    if (::fdatasync(file.handle()) != 0) {
        const int error = errno;
        return failed(outcome, QStringLiteral("it could not be synced to the disk (%1)").arg(systemErrorText(error)), error);
    }
#endif
    return true;
}

StateFileWriter::Outcome StateFileWriter::lastCallFailed(const QFileDevice &file, const QString &what)
{
    const int error = lastSystemError();
    Outcome outcome;
    failed(&outcome, QStringLiteral("%1 (%2)").arg(what, file.errorString()), error);
    return outcome;
}

bool StateFileWriter::isDiskFullError(int systemError)
{
#if defined(Q_OS_WIN)
    return systemError == ERROR_DISK_FULL || systemError == ERROR_HANDLE_DISK_FULL || systemError == ERROR_DISK_QUOTA_EXCEEDED;
#else
    return systemError == ENOSPC || systemError == EDQUOT;
#endif
}

bool StateFileWriter::isReadOnlyError(int systemError)
{
#if defined(Q_OS_WIN)
    return systemError == ERROR_WRITE_PROTECT;
#else
    return systemError == EROFS;
#endif
}

bool StateFileWriter::isDeniedError(int systemError)
{
#if defined(Q_OS_WIN)
    return systemError == ERROR_ACCESS_DENIED;
#else
    return systemError == EACCES || systemError == EPERM;
#endif
}

void StateFileWriter::syncFolder(const QString &folder)
{
#if !defined(Q_OS_WIN)
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}
