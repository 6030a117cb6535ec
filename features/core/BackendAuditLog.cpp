// The audit log of system changes: "audit.log" in the application-data folder, one line per
// change, secrets masked, rotated above 2 MiB keeping three older generations.

#include "features/core/Backend.h"

#include "features/core/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/masking/SecretMasking.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

namespace {

constexpr qint64 kRotateAboveBytes = 2097152;
// Far above what a generation grows to, even while a rotation fails for a while (it is tried again
// every minute): a larger file is no log this program wrote, and is not kept as one.
constexpr qint64 kMaxGenerationBytes = 4 * kRotateAboveBytes;
constexpr int kGenerations = 3;
constexpr quint64 kRotateRetryMs = 60000;
constexpr qsizetype kFieldLimit = 300;
const QString kAuditFileName = QStringLiteral("audit.log");

// The same masking as everything exported for support: a credential the one lets through
// the other would too.
QString maskedField(const QString &text, bool whole = false)
{
    return whole ? maskSecrets(text) : maskedHead(text, kFieldLimit);
}

bool openForAppending(QFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

} // namespace

void Backend::checkAuditLogAtStart(const StateFileReporter &reporter)
{
    const QString path = QDir(appDataDir()).filePath(kAuditFileName);
    m_auditStateFile = StateFile(path, kMaxGenerationBytes);
    m_auditStateFile.setReporter(reporter);
    // The log and its older generations stay within their size whether or not anything is
    // written this run: one far larger is kept aside and told, and the log starts afresh.
    m_auditStateFile.withinSize();
    for (int n = 1; n <= kGenerations; ++n) {
        StateFile generation(path + QLatin1Char('.') + QString::number(n), kMaxGenerationBytes);
        generation.setReporter(reporter);
        generation.withinSize();
    }
}

void Backend::openAuditLog()
{
    if (m_auditFile)
        return;
    const QString dir = appDataDir();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(kAuditFileName);
    // Anything but a file in the log's place is kept aside like a damaged file: a folder would
    // stop the log for good, and a pipe would hold the window until something read from it.
    if (const QFileInfo info(path); info.exists() && !info.isFile())
        m_auditStateFile.setDamaged(info.isDir() ? QStringLiteral("a folder is in its place") : QStringLiteral("it is not a file"));
    auto file = std::make_unique<QFile>(path);
    if (openForAppending(*file)) {
        m_auditFile = std::move(file);
        m_auditStateFile.savedByOwner();
    } else {
        // Told for its cause: on a disk whose files take room of their own, a full disk refuses
        // the new log itself.
        m_auditStateFile.saveFailedByOwner(StateFileWriter::lastCallFailed(*file, QStringLiteral("it cannot be opened for writing")));
    }
}

void Backend::appendAuditLog(const QString &category, const QString &message)
{
    if (m_auditLogEnabled)
        writeAuditLine(category, message);
}

void Backend::writeAuditLine(const QString &category, const QString &message, bool whole)
{
    if (!m_auditFile)
        openAuditLog();
    if (!m_auditFile || !m_auditFile->isOpen())
        return;

    const quint64 now = platform::clock().tickCount();
    if (m_auditFile->size() > kRotateAboveBytes
        && (!m_auditRotateClock || now - *m_auditRotateClock > kRotateRetryMs)) {
        rotateAuditLog();
        if (!m_auditFile)
            return;
    }

    QTextStream out(m_auditFile.get());
    out << platform::clock().currentDateTime().toString(Qt::ISODate) << " | " << maskedField(category) << " | "
        << maskedField(message, whole) << '\n';
    out.flush();
}

void Backend::rotateAuditLog()
{
    m_auditFile->close();
    const QString name = m_auditFile->fileName();
    const QString rotating = name + QStringLiteral(".rotating");
    const auto generation = [&name](int n) { return name + QLatin1Char('.') + QString::number(n); };

    if (QFile::exists(rotating))
        QFile::remove(rotating);
    if (!QFile::rename(name, rotating)) {
        // Locked by another program, or something in the way: keep writing to the big file and
        // try again in a minute.
        m_auditRotateClock = platform::clock().tickCount();
    } else {
        QFile::remove(generation(kGenerations));
        for (int n = kGenerations - 1; n >= 1; --n)
            QFile::rename(generation(n), generation(n + 1));
        if (QFile::rename(rotating, generation(1))) {
            m_auditRotateClock.reset();
        } else {
            QFile::rename(rotating, name);
            m_auditRotateClock = platform::clock().tickCount();
        }
    }

    if (!openForAppending(*m_auditFile))
        m_auditFile.reset();
}

void Backend::exportAuditLog()
{
    const QString path = QDir(appDataDir()).filePath(kAuditFileName);
    if (QFile::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
