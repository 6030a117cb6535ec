#include "playbook/SnapshotStoreFile.h"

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
// Far above any store of the whole catalogue's changes; a larger file is refused unread.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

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
    *opened = file.open(QIODevice::ReadOnly) && file.size() <= kMaxFileBytes;
    return *opened ? file.readAll() : QByteArray();
}

// "<folder>/<base><suffix>" beside the store file.
QString besideStore(const QFileInfo &store, const QString &suffix)
{
    return store.dir().filePath(store.completeBaseName() + suffix);
}

} // namespace

SnapshotStoreFile::SnapshotStoreFile()
    : m_storeFile(QString(), kMaxFileBytes)
    , m_journalFile(QString(), kMaxFileBytes)
{
}

SnapshotStoreFile::~SnapshotStoreFile() = default;

void SnapshotStoreFile::setPath(const QString &storePath)
{
    m_journal.reset();
    m_path = storePath;
    const QFileInfo info(storePath);
    const bool none = storePath.isEmpty();
    m_journalPath = none ? QString() : besideStore(info, QStringLiteral(".journal"));
    m_previousPath = none ? QString() : besideStore(info, QStringLiteral(".previous.json"));
    m_previousJournalPath = none ? QString() : besideStore(info, QStringLiteral(".previous.journal"));
    m_storeFile.setPath(m_path);
    m_journalFile.setPath(m_journalPath);
    m_storeOnDisk.clear();
    m_storeOnDiskIntact = false;
    m_journalContinuesStore = false;
    m_damagedAtLoad = false;
    m_written = false;
}

void SnapshotStoreFile::setReporter(StateFileReporter reporter)
{
    m_storeFile.setReporter(reporter);
    m_journalFile.setReporter(std::move(reporter));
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

bool SnapshotStoreFile::decodeStore(const QByteArray &bytes, Records *records, bool *partly)
{
    *partly = false;
    QByteArray plain;
    const QJsonDocument document = unprotectText(bytes, &plain) ? QJsonDocument::fromJson(plain) : QJsonDocument();
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A member that is not a record is skipped; the others load.
        if (!it.value().isObject()) {
            *partly = true;
            continue;
        }
        records->insert(it.key(), snapshotFromJson(it.value().toObject()));
    }
    return true;
}

void SnapshotStoreFile::applyJournalLines(const QByteArray &text, Records *records, qsizetype *count, qsizetype *damagedLines)
{
    const QList<QByteArray> lines = text.split('\n');
    // The text after the last line break is a record that was being written when the program
    // ended (or nothing): its change was never made.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        ++*count;
        QByteArray plain;
        const QJsonObject record = unprotectText(lines.at(i), &plain) ? QJsonDocument::fromJson(plain).object() : QJsonObject();
        const QString key = record.value(QStringLiteral("key")).toString();
        const QJsonValue snapshot = record.value(QStringLiteral("snapshot"));
        if (key.isEmpty() || !(snapshot.isObject() || record.value(QStringLiteral("removed")).toBool())) {
            ++*damagedLines;
            continue;
        }
        if (snapshot.isObject())
            records->insert(key, snapshotFromJson(snapshot.toObject()));
        else
            records->remove(key);
    }
}

SnapshotStoreFile::Records SnapshotStoreFile::previousGeneration() const
{
    Records records;
    bool opened = false;
    const QByteArray store = readAll(m_previousPath, &opened);
    bool partly = false;
    if (!opened || !decodeStore(store, &records, &partly))
        return {};
    const QByteArray journal = readAll(m_previousJournalPath, &opened);
    const QByteArray header = journalHeaderFor(store);
    if (opened && journal.startsWith(header)) {
        qsizetype count = 0;
        qsizetype damaged = 0;
        applyJournalLines(journal.mid(header.size()), &records, &count, &damaged);
    }
    return records;
}

SnapshotStoreFile::Records SnapshotStoreFile::load()
{
    m_journal.reset();
    m_written = false;
    m_journalRecords = 0;
    m_damagedAtLoad = false;
    m_storeOnDisk.clear();
    m_storeOnDiskIntact = false;
    m_journalContinuesStore = false;
    Records records;
    if (m_path.isEmpty())
        return records;

    QByteArray storeBytes;
    const StateFile::ReadStatus storeStatus = m_storeFile.read(&storeBytes);
    if (storeStatus == StateFile::ReadStatus::Read) {
        bool partly = false;
        if (!decodeStore(storeBytes, &records, &partly)) {
            m_storeFile.setDamaged(QStringLiteral("it cannot be unprotected for this user, or is not a JSON object"));
        } else {
            m_storeOnDisk = storeBytes;
            m_storeOnDiskIntact = true;
            if (partly)
                m_storeFile.setPartlyDamaged(QStringLiteral("some of its members are not records"));
        }
    }
    m_damagedAtLoad = m_storeFile.damagedAtRead();
    // Without a store file that reads, the previous generation is the best there is under the
    // journal's records.
    if (!m_storeOnDiskIntact)
        records = previousGeneration();

    QByteArray journal;
    if (m_journalFile.read(&journal) == StateFile::ReadStatus::Read) {
        const QByteArray header = journalHeaderFor(storeBytes);
        if (m_storeOnDiskIntact && journal.startsWith(header)) {
            m_journalContinuesStore = true;
            qsizetype damaged = 0;
            applyJournalLines(journal.mid(header.size()), &records, &m_journalRecords, &damaged);
            if (damaged > 0)
                m_journalFile.setPartlyDamaged(QStringLiteral("%1 of its records cannot be read").arg(damaged));
        } else if (!journal.startsWith(kJournalHeader) || !journal.contains('\n')) {
            m_journalFile.setDamaged(QStringLiteral("it does not begin with a journal header"));
        } else if (!m_storeOnDiskIntact) {
            // Each record stands alone: they are recovered whatever became of the store file.
            qsizetype damaged = 0;
            qsizetype count = 0;
            applyJournalLines(journal.mid(journal.indexOf('\n') + 1), &records, &count, &damaged);
            if (damaged > 0)
                m_journalFile.setPartlyDamaged(QStringLiteral("%1 of its records cannot be read").arg(damaged));
        }
        // Otherwise it continues another store file, whose records are all in this one.
    }
    m_damagedAtLoad = m_damagedAtLoad || m_journalFile.damagedAtRead();
    return records;
}

bool SnapshotStoreFile::needsFullWrite(qsizetype recordCount) const
{
    return !m_written || !m_journal || m_journalRecords >= kJournalSlack + recordCount;
}

bool SnapshotStoreFile::keepPreviousGeneration()
{
    // The store file about to be replaced is kept, with the journal that continues it, until the
    // next full write: should the new file ever fail to read, they and the new journal still
    // hold every record. Only a file that read intact (or was written here) is kept as such.
    if (!m_storeOnDiskIntact)
        return true;
    QSaveFile previous(m_previousPath);
    if (!previous.open(QIODevice::WriteOnly) || previous.write(m_storeOnDisk) != m_storeOnDisk.size() || !previous.commit())
        return false;
    if (m_journalContinuesStore) {
        if (m_journal)
            m_journal->flush();
        bool opened = false;
        const QByteArray journal = readAll(m_journalPath, &opened);
        QSaveFile previousJournal(m_previousJournalPath);
        if (!opened || !previousJournal.open(QIODevice::WriteOnly) || previousJournal.write(journal) != journal.size()
            || !previousJournal.commit()) {
            QFile::remove(m_previousJournalPath);
        }
    } else {
        QFile::remove(m_previousJournalPath);
    }
    return true;
}

bool SnapshotStoreFile::writeAll(const Records &records, const Change *change)
{
    if (m_path.isEmpty())
        return false;
    const QString folder = QFileInfo(m_path).path();
    QDir().mkpath(folder);

    QJsonObject object;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it)
        object.insert(it.key(), snapshotToJson(it.value()));
    QByteArray text;
    if (!protectText(QJsonDocument(object).toJson(QJsonDocument::Compact), &text)) {
        m_storeFile.saveFailedByOwner(QStringLiteral("the store could not be protected for this user"));
        return false;
    }
    if (!keepPreviousGeneration()) {
        m_storeFile.saveFailedByOwner(QStringLiteral("its previous generation could not be kept"));
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_storeFile.saveFailedByOwner(file.errorString());
        return false;
    }
    syncFolder(folder);
    m_storeFile.savedByOwner();
    m_storeOnDisk = text;
    m_storeOnDiskIntact = true;
    m_journalContinuesStore = false;
    m_written = true;
    // The store file now holds every record: a journal that cannot be started costs nothing but
    // another full write at the next change.
    startJournal(text, change);
    return true;
}

QByteArray SnapshotStoreFile::journalLine(const QString &key, const PlaybookSnapshot *snapshot, bool *ok)
{
    QJsonObject record{{QStringLiteral("key"), key}};
    if (snapshot)
        record.insert(QStringLiteral("snapshot"), snapshotToJson(*snapshot));
    else
        record.insert(QStringLiteral("removed"), true);
    QByteArray line;
    *ok = protectText(QJsonDocument(record).toJson(QJsonDocument::Compact), &line);
    return line + '\n';
}

bool SnapshotStoreFile::startJournal(const QByteArray &storeBytes, const Change *change)
{
    m_journal.reset();
    m_journalRecords = 0;
    QSaveFile fresh(m_journalPath);
    QByteArray content = journalHeaderFor(storeBytes);
    // The change that called for the write opens the journal, so that the previous generation and
    // the journals hold it too.
    bool lineOk = true;
    if (change) {
        const QByteArray line = journalLine(change->key, change->snapshot, &lineOk);
        if (lineOk)
            content += line;
    }
    if (!fresh.open(QIODevice::WriteOnly) || fresh.write(content) != content.size() || !fresh.commit())
        return false;
    m_journalContinuesStore = true;
    if (change && lineOk)
        m_journalRecords = 1;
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
    bool ok = false;
    const QByteArray line = journalLine(key, snapshot, &ok);
    if (!ok)
        return false;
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
