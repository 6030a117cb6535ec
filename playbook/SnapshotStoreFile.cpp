#include "playbook/SnapshotStoreFile.h"

#include "platform/Clock.h"
#include "platform/DataProtection.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kProtectedPrefix = QByteArrayLiteral("KWDL-DPAPI-v1:");
const QByteArray kJournalHeader = QByteArrayLiteral("Pacefire snapshot journal 1 ");
const QString kDescription = QStringLiteral("Pacefire playbook snapshots");
// A journal is folded into the store file once it holds this many records more than the store:
// a full write then costs no more per record than the records that called for it.
constexpr qsizetype kJournalSlack = 256;

bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#if defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Makes a rename in the folder durable (the file's own content is synced by QSaveFile).
void syncFolder(const QString &folder)
{
#if !defined(Q_OS_WIN)
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QByteArray journalHeaderFor(const QByteArray &storeBytes)
{
    return kJournalHeader + QCryptographicHash::hash(storeBytes, QCryptographicHash::Sha256).toHex() + '\n';
}

QByteArray readAll(const QString &path, bool *opened)
{
    QFile file(path);
    *opened = file.open(QIODevice::ReadOnly);
    return *opened ? file.readAll() : QByteArray();
}

} // namespace

SnapshotStoreFile::SnapshotStoreFile() = default;
SnapshotStoreFile::~SnapshotStoreFile() = default;

void SnapshotStoreFile::setPath(const QString &storePath)
{
    m_journal.reset();
    m_path = storePath;
    const QFileInfo info(storePath);
    m_journalPath = storePath.isEmpty() ? QString() : info.dir().filePath(info.completeBaseName() + QStringLiteral(".journal"));
    m_written = false;
}

QJsonObject SnapshotStoreFile::snapshotToJson(const PlaybookSnapshot &snapshot)
{
    QJsonObject object{
        {QStringLiteral("Kind"), snapshot.kind},
        {QStringLiteral("Target"), snapshot.target},
        {QStringLiteral("OriginalValue"), snapshot.hasOriginalValue ? QJsonValue(snapshot.originalValue) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("CapturedAt"), snapshot.capturedAt.isValid() ? snapshot.capturedAt.toUTC().toString(Qt::ISODate) : QString()},
    };
    if (!snapshot.originalKind.isEmpty())
        object.insert(QStringLiteral("OriginalKind"), snapshot.originalKind);
    // Beside the text form, which older versions read, the exact registry type and bytes.
    if (snapshot.hasOriginalData) {
        object.insert(QStringLiteral("OriginalType"), qint64(snapshot.originalType));
        object.insert(QStringLiteral("OriginalData"), QString::fromLatin1(snapshot.originalData.toBase64()));
    }
    return object;
}

PlaybookSnapshot SnapshotStoreFile::snapshotFromJson(const QJsonObject &object)
{
    PlaybookSnapshot snapshot;
    snapshot.kind = object.value(QStringLiteral("Kind")).toString();
    snapshot.target = object.value(QStringLiteral("Target")).toString();
    const QJsonValue original = object.value(QStringLiteral("OriginalValue"));
    snapshot.hasOriginalValue = !original.isUndefined() && !original.isNull();
    if (snapshot.hasOriginalValue)
        snapshot.originalValue = original.toString();
    snapshot.originalKind = object.value(QStringLiteral("OriginalKind")).toString();
    snapshot.capturedAt = QDateTime::fromString(object.value(QStringLiteral("CapturedAt")).toString(), Qt::ISODate);
    const QJsonValue type = object.value(QStringLiteral("OriginalType"));
    const QJsonValue data = object.value(QStringLiteral("OriginalData"));
    // Only a whole pair counts; a record without it (an older one) restores from its text.
    if (snapshot.hasOriginalValue && type.isDouble() && data.isString() && type.toDouble() >= 0 && type.toDouble() <= 0xFFFFFFFF) {
        const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            snapshot.hasOriginalData = true;
            snapshot.originalType = quint32(type.toInteger());
            snapshot.originalData = *decoded;
        }
    }
    return snapshot;
}

bool SnapshotStoreFile::protectText(const QByteArray &plain, QByteArray *text)
{
    QByteArray blob;
    if (platform::dataProtection().protect(plain, kDescription, &blob) != platform::win32::Success)
        return false;
    *text = kProtectedPrefix + blob.toBase64();
    return true;
}

bool SnapshotStoreFile::unprotectText(const QByteArray &text, QByteArray *plain)
{
    if (!text.startsWith(kProtectedPrefix))
        return false;
    const QByteArray blob = QByteArray::fromBase64(text.mid(kProtectedPrefix.size()));
    return !blob.isEmpty() && platform::dataProtection().unprotect(blob, plain) == platform::win32::Success;
}

SnapshotStoreFile::Records SnapshotStoreFile::load()
{
    m_journal.reset();
    m_written = false;
    m_journalRecords = 0;
    m_storeUnreadable = false;
    m_journalUnreadable = false;
    Records records;
    if (m_path.isEmpty())
        return records;

    bool opened = false;
    const QByteArray storeBytes = readAll(m_path, &opened);
    if (opened) {
        QByteArray plain;
        const QJsonDocument document = unprotectText(storeBytes, &plain) ? QJsonDocument::fromJson(plain) : QJsonDocument();
        m_storeUnreadable = !document.isObject();
        const QJsonObject object = document.object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // A member that is not a record is skipped; the file is kept aside so that it is not lost.
            if (!it.value().isObject()) {
                m_storeUnreadable = true;
                continue;
            }
            records.insert(it.key(), snapshotFromJson(it.value().toObject()));
        }
    } else {
        m_storeUnreadable = QFile::exists(m_path);
    }
    readJournal(storeBytes, &records);
    return records;
}

void SnapshotStoreFile::readJournal(const QByteArray &storeBytes, Records *records)
{
    bool opened = false;
    const QByteArray journal = readAll(m_journalPath, &opened);
    if (!opened)
        return;
    const QByteArray header = journalHeaderFor(storeBytes);
    if (!journal.startsWith(header))
        return; // continues another store file, whose records are all in this one
    const QList<QByteArray> lines = journal.mid(header.size()).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // The text after the last line break is a record that was being written when the
        // program ended (or nothing): its change was never made.
        if (i == lines.size() - 1)
            break;
        ++m_journalRecords;
        QByteArray plain;
        const QJsonObject record = unprotectText(line, &plain) ? QJsonDocument::fromJson(plain).object() : QJsonObject();
        const QString key = record.value(QStringLiteral("key")).toString();
        const QJsonValue snapshot = record.value(QStringLiteral("snapshot"));
        if (key.isEmpty() || !(snapshot.isObject() || record.value(QStringLiteral("removed")).toBool())) {
            m_journalUnreadable = true;
            continue;
        }
        if (snapshot.isObject())
            records->insert(key, snapshotFromJson(snapshot.toObject()));
        else
            records->remove(key);
    }
}

bool SnapshotStoreFile::needsFullWrite(qsizetype recordCount) const
{
    return !m_written || !m_journal || m_journalRecords >= kJournalSlack + recordCount;
}

bool SnapshotStoreFile::moveAside(const QString &path, const QString &suffix, const QString &what, QStringList *notices)
{
    if (!QFile::exists(path))
        return true;
    const QFileInfo info(path);
    const QString stamp = platform::clock().currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = info.dir().filePath(QStringLiteral("%1.unreadable-%2%3").arg(info.completeBaseName(), stamp, suffix));
    for (int counter = 1; QFile::exists(aside); ++counter)
        aside = info.dir().filePath(QStringLiteral("%1.unreadable-%2-%3%4").arg(info.completeBaseName(), stamp).arg(counter).arg(suffix));
    if (!QFile::rename(path, aside))
        return false;
    notices->append(QStringLiteral("%1 %2 could not be read; kept as %3").arg(what, info.fileName(), QFileInfo(aside).fileName()));
    return true;
}

bool SnapshotStoreFile::writeAll(const Records &records, QStringList *notices)
{
    if (m_path.isEmpty())
        return false;
    const QString folder = QFileInfo(m_path).path();
    QDir().mkpath(folder);
    if (m_journalUnreadable) {
        m_journal.reset();
        if (!moveAside(m_journalPath, QStringLiteral(".journal"), QStringLiteral("Snapshot journal"), notices))
            return false;
        m_journalUnreadable = false;
    }
    if (m_storeUnreadable) {
        if (!moveAside(m_path, QStringLiteral(".json"), QStringLiteral("Snapshot store"), notices))
            return false;
        m_storeUnreadable = false;
    }

    QJsonObject object;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it)
        object.insert(it.key(), snapshotToJson(it.value()));
    QByteArray text;
    if (!protectText(QJsonDocument(object).toJson(QJsonDocument::Compact), &text))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return false;
    syncFolder(folder);
    m_written = true;
    // The store file now holds every record: a journal that cannot be started costs nothing but
    // another full write at the next change.
    startJournal(text);
    return true;
}

bool SnapshotStoreFile::startJournal(const QByteArray &storeBytes)
{
    m_journal.reset();
    m_journalRecords = 0;
    QSaveFile fresh(m_journalPath);
    const QByteArray header = journalHeaderFor(storeBytes);
    if (!fresh.open(QIODevice::WriteOnly) || fresh.write(header) != header.size() || !fresh.commit())
        return false;
    auto journal = std::make_unique<QFile>(m_journalPath);
    if (!journal->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    m_journal = std::move(journal);
    return true;
}

bool SnapshotStoreFile::append(const QString &key, const PlaybookSnapshot *snapshot)
{
    if (!m_journal)
        return false;
    QJsonObject record{{QStringLiteral("key"), key}};
    if (snapshot)
        record.insert(QStringLiteral("snapshot"), snapshotToJson(*snapshot));
    else
        record.insert(QStringLiteral("removed"), true);
    QByteArray line;
    if (!protectText(QJsonDocument(record).toJson(QJsonDocument::Compact), &line))
        return false;
    line.append('\n');
    const qint64 before = m_journal->size();
    if (m_journal->write(line) == line.size() && syncToDisk(*m_journal)) {
        ++m_journalRecords;
        return true;
    }
    // Nothing half-written may stay in front of the next record; when the journal cannot be cut
    // back, the next change is saved by a full write, which starts a new one.
    if (!m_journal->resize(before))
        m_journal.reset();
    return false;
}
