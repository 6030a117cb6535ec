#include "platform/statefile/StateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

#if !defined(Q_OS_WIN)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

struct StateFile::Shared
{
    StateFileReporter reporter;
    std::atomic<bool> saveFailureReported{false};
};

namespace {

std::mutex g_processMutex;
StateFileReporter g_processReporter;
std::function<void(const QString &, int)> g_retryHook;

// A read that fails for a reason that may pass is tried this many times, waiting longer before
// each new try: about three quarters of a second in all, longer than an antivirus holds a file.
constexpr int kReadAttempts = 5;
constexpr int kFirstRetryWaitMs = 50;

#if !defined(Q_OS_WIN)
bool mayPass(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EAGAIN || error == ETXTBSY || error == EINTR;
}
#endif

void waitBeforeTry(const QString &path, int attempt)
{
    std::function<void(const QString &, int)> hook;
    {
        std::lock_guard lock(g_processMutex);
        hook = g_retryHook;
    }
    if (hook)
        hook(path, attempt);
    else
        QThread::msleep(kFirstRetryWaitMs << (attempt - 2));
}

StateFileWriter::Ticket finishedTicket(bool ok, const QString &error)
{
    return StateFileWriter::finished({ok, error});
}

QString jsonTypeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("a value");
    }
}

} // namespace

StateFile::StateFile(const QString &path, qint64 maxBytes)
    : m_path(path)
    , m_maxBytes(maxBytes)
    , m_shared(std::make_shared<Shared>())
{
}

void StateFile::setPath(const QString &path)
{
    m_path = path;
    m_damagedAtRead = false;
    m_held = false;
    // Saves of the file before still end as they do, without touching this one's record.
    auto shared = std::make_shared<Shared>();
    shared->reporter = m_shared->reporter;
    m_shared = std::move(shared);
}

void StateFile::setReporter(StateFileReporter reporter)
{
    // Saves already asked for keep the reporter they were asked with.
    auto shared = std::make_shared<Shared>();
    shared->reporter = std::move(reporter);
    shared->saveFailureReported.store(m_shared->saveFailureReported.load());
    m_shared = std::move(shared);
}

void StateFile::setProcessReporter(StateFileReporter reporter)
{
    std::lock_guard lock(g_processMutex);
    g_processReporter = std::move(reporter);
}

void StateFile::setReadRetryHookForTesting(std::function<void(const QString &path, int attempt)> hook)
{
    std::lock_guard lock(g_processMutex);
    g_retryHook = std::move(hook);
}

StateFile::ReadStatus StateFile::read(QByteArray *bytes)
{
    return readUpTo(bytes, m_maxBytes);
}

StateFile::ReadStatus StateFile::readStart(QByteArray *bytes, qint64 atMost)
{
    return readUpTo(bytes, std::min(atMost, m_maxBytes));
}

StateFile::ReadStatus StateFile::readUpTo(QByteArray *bytes, qint64 atMost)
{
    bytes->clear();
    m_damagedAtRead = false;
    if (m_path.isEmpty())
        return ReadStatus::Absent;
    // A save of the file asked for in this process comes first: a read never overtakes it.
    StateFileWriter::instance().flush(m_path);
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return ReadStatus::Absent;
    if (info.isDir()) {
        keepAside(StateFileProblem::Damaged, QStringLiteral("a folder is in its place"), false);
        return ReadStatus::Damaged;
    }
    const auto notAFile = [this] {
        keepAside(StateFileProblem::Damaged, QStringLiteral("it is not a file"), false);
        return ReadStatus::Damaged;
    };
    if (!info.isFile())
        return notAFile();
    // Refused before reading: a file this large is not one the program wrote, and reading it
    // whole would hold up the start and take its size again in memory.
    const auto tooLarge = [this](qint64 size) {
        keepAsideTooLarge(size);
        return ReadStatus::Damaged;
    };
    if (info.size() > m_maxBytes)
        return tooLarge(info.size());
    QFile file(m_path);
    QString openError;
    bool other = false;
    if (!openForReading(&file, &openError, &other)) {
        // Put in the file's place since it was looked at.
        if (other)
            return notAFile();
        if (openError.isEmpty())
            return ReadStatus::Absent; // gone meanwhile
        keepAside(StateFileProblem::Damaged, QStringLiteral("it cannot be opened (%1)").arg(openError), false);
        return ReadStatus::Damaged;
    }
    const bool whole = atMost == m_maxBytes;
    // Read as far as the file reaches, one byte past it to see one grown since it was looked at,
    // and on to the bound only then: a read of a bound is a buffer of that size, and the bound of
    // the largest files is tens of megabytes, asked for at every read of a small file.
    const qint64 limit = whole ? m_maxBytes + 1 : atMost;
    const qint64 size = file.size();
    *bytes = file.read(std::min(limit, size + 1));
    if (bytes->size() > size && bytes->size() < limit && file.error() == QFileDevice::NoError)
        bytes->append(file.read(limit - bytes->size()));
    if (whole && bytes->size() > m_maxBytes) {
        file.close();
        bytes->clear();
        return tooLarge(file.size());
    }
    if (file.error() != QFileDevice::NoError) {
        const QString error = file.errorString();
        file.close();
        bytes->clear();
        keepAside(StateFileProblem::Damaged, QStringLiteral("it cannot be read (%1)").arg(error), false);
        return ReadStatus::Damaged;
    }
    return ReadStatus::Read;
}

bool StateFile::withinSize()
{
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return true;
    if (info.isDir()) {
        keepAside(StateFileProblem::Damaged, QStringLiteral("a folder is in its place"), false);
        return false;
    }
    // Opening a pipe to append to it waits for a reader.
    if (!info.isFile()) {
        keepAside(StateFileProblem::Damaged, QStringLiteral("it is not a file"), false);
        return false;
    }
    if (info.size() <= m_maxBytes)
        return true;
    keepAsideTooLarge(info.size());
    return false;
}

void StateFile::keepAsideTooLarge(qint64 size)
{
    keepAside(StateFileProblem::TooLarge, QStringLiteral("%1 bytes, more than the %2 such a file can hold").arg(size).arg(m_maxBytes), false);
}

StateFile::ReadStatus StateFile::readJson(JsonShape shape, QJsonDocument *document, const JsonMembers &members)
{
    *document = QJsonDocument();
    QByteArray bytes;
    const ReadStatus status = read(&bytes);
    if (status != ReadStatus::Read)
        return status;
    QString problem;
    if (!parseJson(bytes, shape, document, &problem, members)) {
        setDamaged(problem);
        return ReadStatus::Damaged;
    }
    return ReadStatus::Read;
}

bool StateFile::parseJson(const QByteArray &bytes, JsonShape shape, QJsonDocument *document, QString *problem, const JsonMembers &members)
{
    *document = QJsonDocument();
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = bytes.isEmpty() ? QStringLiteral("it is empty") : QStringLiteral("it is not JSON (%1)").arg(error.errorString());
        return false;
    }
    const bool shaped = shape == JsonShape::Object ? parsed.isObject() : parsed.isArray();
    if (!shaped) {
        *problem = shape == JsonShape::Object ? QStringLiteral("it does not hold a JSON object")
                                              : QStringLiteral("it does not hold a JSON array");
        return false;
    }
    if (shape == JsonShape::Object && !holdsMembers(parsed.object(), members, problem))
        return false;
    *document = parsed;
    return true;
}

bool StateFile::holdsMembers(const QJsonObject &object, const JsonMembers &members, QString *problem)
{
    if (members.isEmpty())
        return true;
    bool known = false;
    for (const JsonMember &member : members) {
        const QString &name = member.name;
        const auto found = object.constFind(name);
        if (found == object.constEnd()) {
            if (member.required) {
                *problem = QStringLiteral("it does not hold \"%1\"").arg(name);
                return false;
            }
            continue;
        }
        known = true;
        if (member.type != QJsonValue::Undefined && found->type() != member.type) {
            *problem = QStringLiteral("its \"%1\" is not %2").arg(name, jsonTypeName(member.type));
            return false;
        }
    }
    if (!known && !object.isEmpty()) {
        QStringList names;
        for (const JsonMember &member : members)
            names.append(QStringLiteral("\"%1\"").arg(member.name));
        *problem = QStringLiteral("it holds none of %1, so it is not such a file").arg(names.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

QFileInfoList StateFile::entries(const QString &folder, const QStringList &nameFilters, QDir::SortFlags sort, QDir::Filters also)
{
    return QDir(folder).entryInfoList(nameFilters, QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | also, sort);
}

void StateFile::setDamaged(const QString &detail)
{
    keepAside(StateFileProblem::Damaged, detail, false);
}

void StateFile::setPartlyDamaged(const QString &detail)
{
    keepAside(StateFileProblem::PartlyDamaged, detail, true);
}

bool StateFile::openForReading(QFile *file, QString *error, bool *notAFile)
{
    *notAFile = false;
#if defined(Q_OS_WIN)
    if (file->open(QIODevice::ReadOnly))
        return true;
    *error = file->errorString();
    return false;
#else
    const QByteArray name = QFile::encodeName(file->fileName());
    for (int attempt = 1;; ++attempt) {
        // Without waiting: a pipe put in the file's place since it was looked at opens at once,
        // and is then told from a file by what the handle is.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                *notAFile = true;
                return false;
            }
            // The file itself is read as any other.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                return true;
            *error = file->errorString();
            return false;
        }
        const int failure = errno;
        if (failure == ENOENT) {
            error->clear();
            return false;
        }
        if (!mayPass(failure) || attempt == kReadAttempts) {
            *error = QString::fromLocal8Bit(std::strerror(failure));
            if (attempt > 1)
                *error += QStringLiteral(", %1 tries").arg(attempt);
            return false;
        }
        qWarning("StateFile: %s cannot be opened (%s); trying again", qPrintable(file->fileName()), std::strerror(failure));
        waitBeforeTry(file->fileName(), attempt + 1);
    }
#endif
}

StateFileWriter::Ticket StateFile::save(const QByteArray &bytes, Save kind, StateFileWriter::Done done)
{
    if (kind == Save::Routine && m_held) {
        if (done)
            done({true, QString()});
        return finishedTicket(true, QString());
    }
    if (m_path.isEmpty()) {
        if (done)
            done({false, QStringLiteral("no file")});
        return finishedTicket(false, QStringLiteral("no file"));
    }
    m_held = false;
    const std::shared_ptr<Shared> shared = m_shared;
    const QString path = m_path;
    return StateFileWriter::instance().replace(m_path, bytes, [shared, path, done](const StateFileWriter::Outcome &outcome) {
        if (!outcome.ok) {
            if (!shared->saveFailureReported.exchange(true)) {
                StateFileProblem problem{StateFileProblem::SaveFailed, path, QString(), outcome.error};
                problem.diskFull = outcome.diskFull;
                problem.readOnly = outcome.readOnly;
                problem.denied = outcome.denied;
                report(shared->reporter, problem);
            }
        } else {
            shared->saveFailureReported.store(false);
        }
        if (done)
            done(outcome);
    });
}

StateFileWriter::Ticket StateFile::saveJson(const QJsonDocument &document, Save kind, QJsonDocument::JsonFormat format,
                                            StateFileWriter::Done done)
{
    return save(document.toJson(format), kind, std::move(done));
}

void StateFile::saveFailedByOwner(const QString &detail, bool diskFull)
{
    if (m_shared->saveFailureReported.exchange(true))
        return;
    StateFileProblem problem{StateFileProblem::SaveFailed, m_path, QString(), detail};
    problem.diskFull = diskFull;
    report(problem);
}

void StateFile::saveFailedByOwner(const StateFileWriter::Outcome &outcome)
{
    if (m_shared->saveFailureReported.exchange(true))
        return;
    StateFileProblem problem{StateFileProblem::SaveFailed, m_path, QString(), outcome.error};
    problem.diskFull = outcome.diskFull;
    problem.readOnly = outcome.readOnly;
    problem.denied = outcome.denied;
    report(problem);
}

void StateFile::savedByOwner()
{
    m_shared->saveFailureReported.store(false);
}

QString StateFile::asideName(const QString &path)
{
    QString aside = path + QStringLiteral(".bad");
    for (int counter = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++counter)
        aside = QStringLiteral("%1.%2.bad").arg(path).arg(counter);
    return aside;
}

void StateFile::keepAside(StateFileProblem::Kind kind, const QString &detail, bool copy)
{
    m_damagedAtRead = true;
    m_held = true;
    copy = copy || m_keepInPlace;
    // Kept beside the original, never over an earlier kept file; a copy of a file kept already
    // (the same damage met again, by another reader or at the next start) is not made twice.
    // A file left in place loses nothing: one far too large is not copied as well.
    const bool skipped = m_keepInPlace && kind == StateFileProblem::TooLarge;
    QString aside = copy && !skipped ? keptCopyOf(m_path) : QString();
    bool kept = !aside.isEmpty();
    if (!kept && !skipped) {
        aside = asideName(m_path);
        kept = copy ? QFileInfo(m_path).isFile() && QFile::copy(m_path, aside) : QDir().rename(m_path, aside);
    }
    qWarning("StateFile: %s: %s; %s", qPrintable(m_path), qPrintable(detail),
             kept ? qPrintable(QStringLiteral("kept as %1").arg(aside)) : "it could not be kept aside");
    StateFileProblem problem{kind, m_path, kept ? aside : QString(), detail};
    problem.stillInPlace = m_keepInPlace;
    report(problem);
}

QString StateFile::keptCopyOf(const QString &path)
{
    const QFileInfo original(path);
    if (!original.isFile())
        return {};
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    // Far too large a file is compared by its size alone.
    const bool bySize = original.size() > kDefaultMaxBytes;
    const QByteArray bytes = bySize ? QByteArray() : source.readAll();
    for (int counter = 1;; ++counter) {
        const QString aside = counter == 1 ? path + QStringLiteral(".bad") : QStringLiteral("%1.%2.bad").arg(path).arg(counter);
        const QFileInfo info(aside);
        if (!info.exists() && !info.isSymLink())
            return {};
        if (!info.isFile() || info.size() != original.size())
            continue;
        QFile kept(aside);
        if (bySize || (kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes))
            return aside;
    }
}
void StateFile::report(const StateFileProblem &problem) const
{
    report(m_shared->reporter, problem);
}

void StateFile::report(const StateFileReporter &reporter, const StateFileProblem &problem)
{
    if (reporter) {
        reporter(problem);
        return;
    }
    StateFileReporter process;
    {
        std::lock_guard lock(g_processMutex);
        process = g_processReporter;
    }
    if (process)
        process(problem);
}
