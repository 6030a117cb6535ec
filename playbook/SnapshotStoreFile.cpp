#include "playbook/SnapshotStoreFile.h"

#include "platform/DataProtection.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"
#include "platform/statefile/StateFileWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QByteArray kProtectedPrefix = QByteArrayLiteral("KWDL-DPAPI-v1:");
const QByteArray kJournalHeaderStart = QByteArrayLiteral("Pacefire snapshot journal ");
constexpr int kJournalVersion = 2;
const QString kDescription = QStringLiteral("Pacefire playbook snapshots");
// A journal is folded into the store file once it holds this many records more than the store:
// a full write then costs no more per record than the records that called for it.
constexpr qsizetype kJournalSlack = 256;
// Far above any store of the whole catalogue's changes; a larger file is refused unread.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
// Hexadecimal digits of a record's checksum (the head of a SHA-256).
constexpr qsizetype kChecksumDigits = 16;

QByteArray storeHash(const QByteArray &storeBytes)
{
    return QCryptographicHash::hash(storeBytes, QCryptographicHash::Sha256).toHex();
}

QByteArray journalHeaderFor(const QByteArray &storeBytes)
{
    return kJournalHeaderStart + QByteArray::number(kJournalVersion) + ' ' + storeHash(storeBytes) + '\n';
}

// A journal's first line: its version and the store file it continues; false when the bytes do
// not begin with one.
bool parseJournalHeader(const QByteArray &bytes, int *version, QByteArray *hash, qsizetype *bodyStart)
{
    const qsizetype end = bytes.indexOf('\n');
    if (!bytes.startsWith(kJournalHeaderStart) || end < 0)
        return false;
    const QList<QByteArray> parts = bytes.mid(kJournalHeaderStart.size(), end - kJournalHeaderStart.size()).split(' ');
    bool numeric = false;
    const int read = parts.size() == 2 ? parts.at(0).toInt(&numeric) : 0;
    if (!numeric || (read != 1 && read != 2))
        return false;
    *version = read;
    *hash = parts.at(1);
    *bodyStart = end + 1;
    return true;
}

QByteArray checksumOf(qint64 number, const QByteArray &payload)
{
    return QCryptographicHash::hash(QByteArray::number(number) + ':' + payload, QCryptographicHash::Sha256).toHex().left(kChecksumDigits);
}

bool decodeRecord(const QByteArray &payload, SnapshotStoreFile::JournalRecord *record)
{
    QByteArray plain;
    const QJsonObject object = SnapshotStoreFile::unprotectText(payload, &plain) ? QJsonDocument::fromJson(plain).object() : QJsonObject();
    const QString key = object.value(QStringLiteral("key")).toString();
    const QJsonValue snapshot = object.value(QStringLiteral("snapshot"));
    if (key.isEmpty() || !(snapshot.isObject() || object.value(QStringLiteral("removed")).toBool()))
        return false;
    record->key = key;
    record->hasSnapshot = snapshot.isObject();
    if (record->hasSnapshot)
        record->snapshot = SnapshotStoreFile::snapshotFromJson(snapshot.toObject());
    return true;
}

// A decimal number of the record header at *pos, followed by a space; false when there is none
// (*ended set when the text ends before the space).
bool takeNumber(const QByteArray &text, qsizetype *pos, qint64 *value, bool *ended)
{
    const qsizetype start = *pos;
    qsizetype i = start;
    while (i < text.size() && i - start < 12 && text.at(i) >= '0' && text.at(i) <= '9')
        ++i;
    if (i == text.size()) {
        *ended = true;
        return false;
    }
    if (i == start || text.at(i) != ' ')
        return false;
    *value = text.mid(start, i - start).toLongLong();
    *pos = i + 1;
    return true;
}

// Every record of a full write's files reads: what is missing is nothing. A journal of records
// whose numbers leave a gap, or with damage after its last record, lost records unless the other
// copy has them.
bool journalsLost(const QMap<qint64, SnapshotStoreFile::JournalRecord> &merged, const QList<const SnapshotStoreFile::JournalRecords *> &copies)
{
    const qint64 last = merged.isEmpty() ? 0 : merged.lastKey();
    if (merged.size() != last)
        return true;
    return std::any_of(copies.cbegin(), copies.cend(), [&copies](const SnapshotStoreFile::JournalRecords *copy) {
        if (!copy->damagedAtEnd)
            return false;
        const qint64 own = copy->records.isEmpty() ? 0 : copy->records.lastKey();
        // Covered when another copy reads on past where this one stopped reading.
        return std::none_of(copies.cbegin(), copies.cend(), [own, copy](const SnapshotStoreFile::JournalRecords *other) {
            return other != copy && !other->records.isEmpty() && other->records.lastKey() > own && !other->damagedAtEnd;
        });
    });
}

} // namespace

struct SnapshotStoreFile::Journal
{
    enum State {
        Absent,
        // Could not be read, or is no journal: kept aside.
        Unusable,
        // Continues the store file that reads.
        ContinuesStore,
        // Continues another store file than the one that reads: everything in it is in the store.
        ContinuesOther,
        // There is no store file that reads: its records stand alone.
        StandsAlone,
    };
    State state = Absent;
    // Its keeper.
    StateFile *file = nullptr;
    QByteArray hash;
    QByteArray bytes;
    qsizetype bodyStart = 0;
    JournalRecords records;

    // The journal without a last record cut short.
    QByteArray wholeRecords() const { return records.torn ? bytes.left(bodyStart + records.tornAt) : bytes; }
};

SnapshotStoreFile::SnapshotStoreFile()
    : m_storeFile(QString(), kMaxFileBytes)
    , m_journalFile(QString(), kMaxFileBytes)
    , m_mirrorFile(QString(), kMaxFileBytes)
    , m_previousFile(QString(), kMaxFileBytes)
    , m_previousJournalFile(QString(), kMaxFileBytes)
{
    const StateFileReporter keeper = [this](const StateFileProblem &problem) {
        if (m_collecting)
            m_collected.append(problem);
        else
            StateFile::report(m_reporter, problem);
    };
    for (StateFile *file : {&m_storeFile, &m_journalFile, &m_mirrorFile, &m_previousFile, &m_previousJournalFile})
        file->setReporter(keeper);
}

SnapshotStoreFile::~SnapshotStoreFile() = default;

void SnapshotStoreFile::setPath(const QString &storePath)
{
    m_journal.reset();
    m_mirror.reset();
    m_path = storePath;
    const QFileInfo info(storePath);
    const bool none = storePath.isEmpty();
    // "<folder>/<base><suffix>" beside the store file.
    const auto beside = [&](const QString &suffix) { return none ? QString() : info.dir().filePath(info.completeBaseName() + suffix); };
    m_journalPath = beside(QStringLiteral(".journal"));
    m_mirrorPath = beside(QStringLiteral(".mirror.journal"));
    m_previousPath = beside(QStringLiteral(".previous.json"));
    m_previousJournalPath = beside(QStringLiteral(".previous.journal"));
    m_storeFile.setPath(m_path);
    m_journalFile.setPath(m_journalPath);
    m_mirrorFile.setPath(m_mirrorPath);
    m_previousFile.setPath(m_previousPath);
    m_previousJournalFile.setPath(m_previousJournalPath);
    m_storeOnDisk.clear();
    m_storeOnDiskIntact = false;
    m_journalContinuesStore = false;
    m_recordsMissing = false;
    m_damagedAtLoad = false;
    m_written = false;
}

void SnapshotStoreFile::setReporter(StateFileReporter reporter)
{
    m_reporter = std::move(reporter);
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
    if (!snapshot.createdKey.isEmpty())
        object.insert(QStringLiteral("CreatedKey"), snapshot.createdKey);
    if (!snapshot.recordedFor.isEmpty())
        object.insert(QStringLiteral("RecordedFor"), snapshot.recordedFor);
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
    // Absent in older records, which then delete no key.
    snapshot.createdKey = object.value(QStringLiteral("CreatedKey")).toString();
    // Absent in older records, whose scope their target decides.
    snapshot.recordedFor = object.value(QStringLiteral("RecordedFor")).toString();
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

SnapshotStoreFile::JournalRecords SnapshotStoreFile::readJournalRecords(const QByteArray &text, int version)
{
    JournalRecords journal;
    if (version == 1) {
        // One protected record per line, numbered by its place. The text after the last line break
        // is a record that was being written when the program ended (or nothing).
        const QList<QByteArray> lines = text.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            JournalRecord record;
            if (decodeRecord(lines.at(i), &record)) {
                journal.records.insert(i + 1, record);
                journal.damagedAtEnd = false;
            } else {
                ++journal.damaged;
                journal.damagedAtEnd = true;
            }
        }
        journal.torn = !lines.constLast().isEmpty();
        if (journal.torn) {
            journal.tornAt = text.size() - lines.constLast().size();
            journal.tornNumber = lines.size();
        }
        return journal;
    }
    const qsizetype size = text.size();
    qsizetype pos = 0;
    const auto damagedUpTo = [&](qsizetype next) {
        ++journal.damaged;
        journal.damagedAtEnd = true;
        pos = next < 0 ? size : next;
    };
    while (pos < size) {
        if (text.at(pos) != '@') {
            // Bytes of no record: damage up to the next record.
            damagedUpTo(text.indexOf('@', pos));
            continue;
        }
        // A record's text holds no "@": the next one begins at the next "@".
        const qsizetype next = text.indexOf('@', pos + 1);
        qsizetype at = pos + 1;
        qint64 number = 0;
        qint64 length = 0;
        bool ended = false;
        const bool header = takeNumber(text, &at, &number, &ended) && takeNumber(text, &at, &length, &ended) && number > 0
            && length <= kMaxFileBytes;
        const qsizetype payloadAt = at + kChecksumDigits + 1;
        const bool checksumWhole = header && payloadAt <= size;
        if ((!header && ended) || (header && (!checksumWhole || payloadAt + length >= size))) {
            // The file ends inside this record: the last one, cut short while it was written.
            if (next < 0) {
                journal.torn = true;
                journal.tornAt = pos;
                // The number its header gives, unless that is none the program would write next.
                const qint64 next = journal.records.isEmpty() ? 1 : journal.records.lastKey() + 1;
                journal.tornNumber = std::max(number, next);
                break;
            }
            damagedUpTo(next);
            continue;
        }
        if (!header || text.at(payloadAt - 1) != ' ' || text.at(payloadAt + length) != '\n') {
            damagedUpTo(next);
            continue;
        }
        const QByteArray payload = text.mid(payloadAt, length);
        JournalRecord record;
        if (text.mid(at, kChecksumDigits) != checksumOf(number, payload) || !decodeRecord(payload, &record)) {
            damagedUpTo(next);
            continue;
        }
        journal.records.insert(number, record);
        journal.damagedAtEnd = false;
        pos = payloadAt + length + 1;
    }
    return journal;
}

QByteArray SnapshotStoreFile::journalRecordLine(qint64 number, const QString &key, const PlaybookSnapshot *snapshot, bool *ok)
{
    QJsonObject record{{QStringLiteral("key"), key}};
    if (snapshot)
        record.insert(QStringLiteral("snapshot"), snapshotToJson(*snapshot));
    else
        record.insert(QStringLiteral("removed"), true);
    QByteArray payload;
    *ok = protectText(QJsonDocument(record).toJson(QJsonDocument::Compact), &payload);
    return '@' + QByteArray::number(number) + ' ' + QByteArray::number(payload.size()) + ' ' + checksumOf(number, payload) + ' ' + payload
        + '\n';
}

void SnapshotStoreFile::applyJournalRecords(const JournalRecords &journal, Records *records)
{
    for (const JournalRecord &record : journal.records) {
        if (record.hasSnapshot)
            records->insert(record.key, record.snapshot);
        else
            records->remove(record.key);
    }
}

SnapshotStoreFile::Journal SnapshotStoreFile::readJournal(StateFile &file, const QByteArray &storeBytes, bool storeIntact)
{
    Journal journal;
    journal.file = &file;
    const StateFile::ReadStatus status = file.read(&journal.bytes);
    if (status == StateFile::ReadStatus::Absent)
        return journal;
    journal.state = Journal::Unusable;
    if (status != StateFile::ReadStatus::Read)
        return journal;
    int version = 0;
    if (!parseJournalHeader(journal.bytes, &version, &journal.hash, &journal.bodyStart)) {
        file.setDamaged(QStringLiteral("it does not begin with a journal header"));
        return journal;
    }
    journal.records = readJournalRecords(journal.bytes.mid(journal.bodyStart), version);
    if (storeIntact)
        journal.state = journal.hash == storeHash(storeBytes) ? Journal::ContinuesStore : Journal::ContinuesOther;
    else
        journal.state = Journal::StandsAlone;
    if (journal.state != Journal::ContinuesOther && journal.records.damaged > 0)
        file.setPartlyDamaged(QStringLiteral("%1 of its records cannot be read").arg(journal.records.damaged));
    // A last record cut short is told once both copies are read (tellTornRecords).
    return journal;
}

bool SnapshotStoreFile::tellTornRecords(const QList<const Journal *> &copies, const QMap<qint64, JournalRecord> &merged)
{
    bool lost = false;
    for (const Journal *copy : copies) {
        if (!copy->records.torn || merged.contains(copy->records.tornNumber))
            continue;
        // The mirror is written only once the journal's record is on disk, and the change only
        // after both: a record cut short that another copy got as far as (whole or cut) was whole
        // in the journal once, and its change may have been made.
        const qint64 torn = copy->records.tornNumber;
        lost = lost || std::any_of(copies.cbegin(), copies.cend(), [copy, torn](const Journal *other) {
                   return other != copy
                       && ((other->records.torn && other->records.tornNumber >= torn)
                           || (!other->records.records.isEmpty() && other->records.records.lastKey() >= torn));
               });
    }
    for (const Journal *copy : copies) {
        if (!copy->records.torn)
            continue;
        if (lost) {
            copy->file->setPartlyDamaged(QStringLiteral("its last record is cut short where another copy got as far: it was written "
                                                        "whole once, and the change it was for may have been made"));
            // One loss, told once.
            return true;
        }
        // Its change was never made. It is told now, under the journal's own name, and the full
        // write that brings the files to rest leaves it out of every copy, so that it is never met
        // again.
        StateFileProblem problem{StateFileProblem::Interrupted, copy->file->path(), QString(),
                                 QStringLiteral("its last record was cut short while it was written; it is dropped")};
        problem.nothingLost = true;
        qWarning("SnapshotStoreFile: %s: %s", qPrintable(problem.path), qPrintable(problem.detail));
        m_collected.append(problem);
    }
    return false;
}

SnapshotStoreFile::Records SnapshotStoreFile::previousGeneration(bool *whole, QByteArray *storeBytes)
{
    *whole = false;
    Records records;
    QByteArray store;
    if (m_previousFile.read(&store) != StateFile::ReadStatus::Read)
        return {};
    bool partly = false;
    if (!decodeStore(store, &records, &partly)) {
        m_previousFile.setDamaged(QStringLiteral("it cannot be unprotected for this user, or is not a JSON object"));
        return {};
    }
    if (partly)
        m_previousFile.setPartlyDamaged(QStringLiteral("some of its members are not records"));
    *storeBytes = store;
    bool journalWhole = true;
    QByteArray journal;
    const StateFile::ReadStatus status = m_previousJournalFile.read(&journal);
    int version = 0;
    QByteArray hash;
    qsizetype bodyStart = 0;
    if (status == StateFile::ReadStatus::Damaged) {
        journalWhole = false;
    } else if (status == StateFile::ReadStatus::Read && !parseJournalHeader(journal, &version, &hash, &bodyStart)) {
        m_previousJournalFile.setDamaged(QStringLiteral("it does not begin with a journal header"));
        journalWhole = false;
    } else if (status == StateFile::ReadStatus::Read && hash == storeHash(store)) {
        const JournalRecords read = readJournalRecords(journal.mid(bodyStart), version);
        applyJournalRecords(read, &records);
        // Written whole at a full write, never appended to: a record cut short is damage too.
        if (read.damaged > 0 || read.torn) {
            m_previousJournalFile.setPartlyDamaged(
                QStringLiteral("%1 of its records cannot be read").arg(read.damaged + (read.torn ? 1 : 0)));
            journalWhole = false;
        }
    }
    *whole = !partly && journalWhole;
    return records;
}

SnapshotStoreFile::Records SnapshotStoreFile::load()
{
    m_journal.reset();
    m_mirror.reset();
    m_written = false;
    m_journalRecords = 0;
    m_journalAhead = 0;
    m_recordsMissing = false;
    m_damagedAtLoad = false;
    m_settleDue = false;
    m_storeOnDisk.clear();
    m_storeOnDiskIntact = false;
    m_storeOnDiskWhole = false;
    m_journalContinuesStore = false;
    Records records;
    if (m_path.isEmpty())
        return records;
    m_collecting = true;
    m_collected.clear();

    QByteArray storeBytes;
    const StateFile::ReadStatus storeStatus = m_storeFile.read(&storeBytes);
    bool storePartly = false;
    if (storeStatus == StateFile::ReadStatus::Read) {
        if (!decodeStore(storeBytes, &records, &storePartly)) {
            m_storeFile.setDamaged(QStringLiteral("it cannot be unprotected for this user, or is not a JSON object"));
        } else {
            m_storeOnDisk = storeBytes;
            m_storeOnDiskIntact = true;
            m_storeOnDiskWhole = !storePartly;
            if (storePartly)
                m_storeFile.setPartlyDamaged(QStringLiteral("some of its members are not records"));
        }
    }
    // The previous generation is read every time, so that its damage is told while the store
    // still holds everything; without a store file that reads, it is the best there is under the
    // journals' records.
    bool previousWhole = false;
    QByteArray previousBytes;
    const Records previous = previousGeneration(&previousWhole, &previousBytes);
    const bool storeLost = storeStatus != StateFile::ReadStatus::Absent && !m_storeOnDiskIntact;
    if (!m_storeOnDiskIntact)
        records = previous;
    m_recordsMissing = storePartly || (storeLost && !previousWhole);

    const Journal journal = readJournal(m_journalFile, storeBytes, m_storeOnDiskIntact);
    const Journal mirror = readJournal(m_mirrorFile, storeBytes, m_storeOnDiskIntact);
    // The journals that count, older generations first: a journal of the previous store file is
    // older than one of a store file that no longer reads.
    QList<const Journal *> counted;
    for (const Journal *each : {&journal, &mirror}) {
        if (each->state == Journal::ContinuesStore || each->state == Journal::StandsAlone)
            counted.append(each);
    }
    std::stable_sort(counted.begin(), counted.end(), [&previousBytes](const Journal *a, const Journal *b) {
        const QByteArray older = previousBytes.isEmpty() ? QByteArray() : storeHash(previousBytes);
        return a->hash == older && b->hash != older;
    });
    for (qsizetype i = 0; i < counted.size();) {
        // Copies of one journal (the journal and its mirror) are read as one: a record that reads
        // in either counts.
        QMap<qint64, JournalRecord> merged;
        QList<const JournalRecords *> copies;
        QList<const Journal *> group;
        const QByteArray hash = counted.at(i)->hash;
        for (; i < counted.size() && counted.at(i)->hash == hash; ++i) {
            copies.append(&counted.at(i)->records);
            group.append(counted.at(i));
            for (auto it = counted.at(i)->records.records.cbegin(); it != counted.at(i)->records.records.cend(); ++it) {
                if (!merged.contains(it.key()))
                    merged.insert(it.key(), it.value());
            }
        }
        JournalRecords whole;
        whole.records = merged;
        applyJournalRecords(whole, &records);
        m_settleDue = m_settleDue || !merged.isEmpty();
        m_recordsMissing = m_recordsMissing || journalsLost(merged, copies);
        m_recordsMissing = tellTornRecords(group, merged) || m_recordsMissing;
        if (counted.at(i - 1)->state == Journal::ContinuesStore) {
            m_journalContinuesStore = true;
            m_journalRecords = merged.size();
            m_journalAhead = merged.size();
            // What a full write keeps as the previous generation's journal: the copy that reads
            // whole, without a last record cut short.
            m_journalText = journal.state == Journal::ContinuesStore && journal.records.damaged == 0 ? journal.wholeRecords()
                                                                                                     : mirror.wholeRecords();
            if (m_journalText.isEmpty())
                m_journalText = journal.wholeRecords();
        }
    }
    // A journal that could not be read at all held what no copy may hold.
    const bool journalUnread = journal.state == Journal::Unusable || mirror.state == Journal::Unusable;
    if (journalUnread && counted.isEmpty())
        m_recordsMissing = true;

    m_damagedAtLoad = !m_collected.isEmpty();
    m_settleDue = m_settleDue || m_damagedAtLoad;
    m_collecting = false;
    reportCollected();
    return records;
}

void SnapshotStoreFile::reportCollected()
{
    const QList<StateFileProblem> collected = std::exchange(m_collected, {});
    for (StateFileProblem problem : collected) {
        if (problem.kind != StateFileProblem::Interrupted)
            problem.nothingLost = !m_recordsMissing;
        StateFile::report(m_reporter, problem);
    }
}

bool SnapshotStoreFile::needsSettling() const
{
    return !m_path.isEmpty() && (m_journalAhead > 0 || m_settleDue);
}

bool SnapshotStoreFile::needsFullWrite(qsizetype recordCount) const
{
    return !m_written || !m_journal || m_journalRecords >= kJournalSlack + recordCount;
}

bool SnapshotStoreFile::keepPreviousGeneration(StateFileWriter::Outcome *outcome)
{
    // The store file about to be replaced is kept, with the journal that continues it, until the
    // next full write: should the new file ever fail to read, they and the new journal still
    // hold every record. Only a file that read whole (or was written here) is kept as such: the
    // generation before stays when it did not.
    if (!m_storeOnDiskIntact || !m_storeOnDiskWhole)
        return true;
    if (!StateFileWriter::replaceNow(m_previousPath, m_storeOnDisk, outcome))
        return false;
    if (!m_journalContinuesStore || !StateFileWriter::replaceNow(m_previousJournalPath, m_journalText))
        QFile::remove(m_previousJournalPath);
    return true;
}

bool SnapshotStoreFile::writeAll(const Records &records, const Change *change, StateFileWriter::Outcome *failure)
{
    if (m_path.isEmpty())
        return false;
    QJsonObject object;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it)
        object.insert(it.key(), snapshotToJson(it.value()));
    QByteArray text;
    if (!protectText(QJsonDocument(object).toJson(QJsonDocument::Compact), &text)) {
        const StateFileWriter::Outcome outcome{false, QStringLiteral("the store could not be protected for this user")};
        m_storeFile.saveFailedByOwner(outcome);
        if (failure)
            *failure = outcome;
        return false;
    }
    // The caller waits: the engine goes on only once the store is on disk.
    const StateFileWriter::Outcome outcome = StateFileWriter::instance()
                                                 .run(m_path,
                                                      [&](StateFileWriter::Outcome *written) {
                                                          if (!keepPreviousGeneration(written)) {
                                                              written->error = QStringLiteral("its previous generation could not be kept (%1)")
                                                                                   .arg(written->error);
                                                              return false;
                                                          }
                                                          if (!StateFileWriter::replaceNow(m_path, text, written))
                                                              return false;
                                                          m_storeOnDisk = text;
                                                          m_storeOnDiskIntact = true;
                                                          m_storeOnDiskWhole = true;
                                                          m_journalContinuesStore = false;
                                                          m_written = true;
                                                          m_settleDue = false;
                                                          // The store file now holds every record: a
                                                          // journal that cannot be started costs
                                                          // nothing but another full write at the next
                                                          // change.
                                                          startJournals(text, change, nullptr);
                                                          return true;
                                                      })
                                                 .wait();
    if (!outcome.ok) {
        m_storeFile.saveFailedByOwner(outcome);
        if (failure)
            *failure = outcome;
        return false;
    }
    m_storeFile.savedByOwner();
    return true;
}

bool SnapshotStoreFile::startJournals(const QByteArray &storeBytes, const Change *change, StateFileWriter::Outcome *outcome)
{
    m_journal.reset();
    m_mirror.reset();
    m_journalRecords = 0;
    m_journalAhead = 0;
    m_nextNumber = 1;
    QByteArray content = journalHeaderFor(storeBytes);
    // The change that called for the write opens the journal, so that the previous generation and
    // the journals hold it too.
    bool lineOk = true;
    if (change) {
        const QByteArray line = journalRecordLine(m_nextNumber, change->key, change->snapshot, &lineOk);
        if (lineOk)
            content += line;
    }
    if (!StateFileWriter::replaceNow(m_journalPath, content, outcome))
        return false;
    m_journalContinuesStore = true;
    m_journalText = content;
    if (change && lineOk) {
        m_journalRecords = 1;
        m_nextNumber = 2;
    }
    // Appended to without a buffer, so that what a failed append wrote can be cut back at once.
    // A mirror that cannot be started costs only the second copy of the records to come.
    if (StateFileWriter::replaceNow(m_mirrorPath, content)) {
        auto mirror = std::make_unique<QFile>(m_mirrorPath);
        if (mirror->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            m_mirror = std::move(mirror);
    }
    auto journal = std::make_unique<QFile>(m_journalPath);
    if (!journal->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (outcome)
            *outcome = {false, journal->errorString()};
        return false;
    }
    m_journal = std::move(journal);
    return true;
}

bool SnapshotStoreFile::append(const QString &key, const PlaybookSnapshot *snapshot, StateFileWriter::Outcome *failure)
{
    if (!m_journal)
        return false;
    bool ok = false;
    const QByteArray line = journalRecordLine(m_nextNumber, key, snapshot, &ok);
    if (!ok)
        return false;
    const StateFileWriter::Outcome outcome
        = StateFileWriter::instance()
              .run(m_journalPath,
                   [&](StateFileWriter::Outcome *written) {
                       if (!StateFileWriter::appendNow(*m_journal, line, written)) {
                           // When the journal cannot be cut back, the next change is saved by a
                           // full write, which starts a new one.
                           if (m_journal->size() != qint64(m_journalText.size()))
                               m_journal.reset();
                           return false;
                       }
                       // The mirror is written before the change too; the system syncs it on its
                       // own. A mirror that falls behind is no longer written to.
                       if (m_mirror) {
                           const qint64 before = m_mirror->size();
                           if (m_mirror->write(line) != line.size()) {
                               m_mirror->resize(before);
                               m_mirror.reset();
                           }
                       }
                       return true;
                   })
              .wait();
    if (!outcome.ok) {
        if (failure)
            *failure = outcome;
        return false;
    }
    ++m_journalRecords;
    ++m_journalAhead;
    ++m_nextNumber;
    m_journalText += line;
    return true;
}
