#pragma once

#include "platform/statefile/StateFile.h"
#include "playbook/PlaybookSnapshot.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// The snapshot store on disk. "playbook_snapshots.json" holds the whole store as one compact
// JSON object protected for the current Windows user, written as "KWDL-DPAPI-v1:" and the
// Base64 of the protected bytes. Beside it, "playbook_snapshots.journal" holds the changes made
// since that file was written: a first line naming the store file it continues (by the SHA-256
// of its bytes), then one record per line, each synced to disk before the change it records is
// made, so that the previous state of every target is on disk before the target changes and a
// change costs one small record, not a rewrite of the whole store.
//
// Each record stands on its own: "@<number> <length> <checksum> <protected record>", numbered
// from 1 in its journal, with the length and a checksum of what follows. A damaged record costs
// only itself: the records after it are found again by their "@" and read. Only a last record cut
// short (the file ends before its length) was being written when the program ended: its change
// was never made, and it is dropped, told as such at the start that finds it, and left out of the
// previous generation's journal. "playbook_snapshots.mirror.journal" holds the
// same records, written right after the journal's and left to the system to sync, so that a
// journal damaged while a run is in flight loses nothing the mirror still holds. A journal of the
// older form (version 1: one protected record per line, without number, length or checksum)
// still reads; the next full write replaces it.
//
// At rest the journals hold nothing the store file does not: the store is written whole when a
// run or an undo ends and when the program quits (settle), and each full write starts empty
// journals. Loading folds the journals into the store. A journal that names another store file
// beside a store that reads is left over from a full write that ended before its journal was
// replaced: everything in it is already in the store, and it is ignored.
//
// What cannot be read costs nothing more than itself. Each full write first keeps the store file
// it replaces, and that file's journal, as "playbook_snapshots.previous.json" and
// ".previous.journal": when the store file cannot be read (another user or computer, damaged,
// plain JSON) the journals' records are recovered on top of that previous generation. Every file
// that cannot be read, the previous generation's among them, is kept aside through the
// state-file rule (StateFile: "<name>.bad") and reported, saying whether another copy held all of
// it.
//
// Every write goes through the ordered writer, and the caller waits for it. Not thread-safe: the
// engine calls it under its store's lock.
class SnapshotStoreFile
{
public:
    using Records = QHash<QString, PlaybookSnapshot>;

    SnapshotStoreFile();
    ~SnapshotStoreFile();
    SnapshotStoreFile(const SnapshotStoreFile &) = delete;
    SnapshotStoreFile &operator=(const SnapshotStoreFile &) = delete;

    void setPath(const QString &storePath);
    QString path() const { return m_path; }
    QString journalPath() const { return m_journalPath; }
    QString mirrorPath() const { return m_mirrorPath; }
    // Told of a file that could not be read (kept aside) and of a full write that failed.
    void setReporter(StateFileReporter reporter);

    // Reads the store file and folds the journals into it (with the previous generation under
    // them when the store file cannot be read). Writes nothing but what it keeps aside.
    Records load();
    // Whether the last load may have missed records: a file that could not be read held some that
    // no other copy held. Records are then missing, and the store is no measure of what changed.
    bool damagedAtLoad() const { return m_recordsMissing; }
    // Whether a full write is due to bring the files to rest: the journals hold records, or the
    // last load met a file that could not be read (its other copies are made whole again).
    bool needsSettling() const;
    // Whether the next change must be saved by a full write rather than a journal record: the
    // first change after loading, a journal grown past the store's own size, or a journal that
    // cannot be appended to.
    bool needsFullWrite(qsizetype recordCount) const;
    // One change of the store: the record now under key, or its removal (no snapshot).
    struct Change
    {
        QString key;
        const PlaybookSnapshot *snapshot = nullptr;
    };
    // Writes the whole store and starts journals that begin with change, when one is given.
    // False when the store file could not be written: the files on disk are then as before, and
    // *outcome (when given) says why.
    bool writeAll(const Records &records, const Change *change = nullptr, StateFileWriter::Outcome *outcome = nullptr);
    // Appends one change to the journal and syncs it to disk, then to the mirror: the record stored
    // under key, or, with a null snapshot, its removal. False when it is not on disk; the journal
    // is then as before, and *outcome (when given) says why.
    bool append(const QString &key, const PlaybookSnapshot *snapshot, StateFileWriter::Outcome *outcome = nullptr);

    // The JSON form of one record in the store file.
    static QJsonObject snapshotToJson(const PlaybookSnapshot &snapshot);
    static PlaybookSnapshot snapshotFromJson(const QJsonObject &object);
    // "KWDL-DPAPI-v1:" and the Base64 of the bytes protected for the current user; false when
    // protection fails.
    static bool protectText(const QByteArray &plain, QByteArray *text);
    // The inverse; false without the prefix, without Base64 content, or when the bytes cannot be
    // unprotected (another user or computer, damaged).
    static bool unprotectText(const QByteArray &text, QByteArray *plain);

    // The records of the protected store bytes; false when they are not a protected JSON object.
    // *partly is set when some members are not records.
    static bool decodeStore(const QByteArray &bytes, Records *records, bool *partly);

    // The records of a journal after its header line, by number.
    struct JournalRecord
    {
        QString key;
        // Without one, the record is a removal.
        bool hasSnapshot = false;
        PlaybookSnapshot snapshot;
    };
    struct JournalRecords
    {
        QMap<qint64, JournalRecord> records;
        // Records (or stretches of bytes) that do not read, the torn last one not counted.
        qsizetype damaged = 0;
        // Damage after the last record that reads: a record whose number is not known.
        bool damagedAtEnd = false;
        // The last record was cut short while it was being written.
        bool torn = false;
        // Where it begins in the text, and its number (as its header says, or the one after the
        // last record that reads).
        qsizetype tornAt = -1;
        qint64 tornNumber = 0;
    };
    // The records of a journal of the given version (1 or 2) after its header line.
    static JournalRecords readJournalRecords(const QByteArray &text, int version);
    // One record of the current version, numbered, with its line break.
    static QByteArray journalRecordLine(qint64 number, const QString &key, const PlaybookSnapshot *snapshot, bool *ok);
    static void applyJournalRecords(const JournalRecords &journal, Records *records);

private:
    struct Journal;
    Journal readJournal(StateFile &file, const QByteArray &storeBytes, bool storeIntact);
    // Tells the last records cut short of the copies of one journal: a write the program's end
    // interrupted (nothing lost), or, when another copy got as far, damage that cost a record.
    // True when it did.
    bool tellTornRecords(const QList<const Journal *> &copies, const QMap<qint64, JournalRecord> &merged);
    // The previous generation's records: its store file and, when it continues that file, its
    // journal. Files of it that cannot be read are kept aside and reported; *whole is set when
    // every record of it was read.
    Records previousGeneration(bool *whole, QByteArray *storeBytes);
    bool keepPreviousGeneration(StateFileWriter::Outcome *outcome);
    bool startJournals(const QByteArray &storeBytes, const Change *change, StateFileWriter::Outcome *outcome);
    void reportCollected();

    QString m_path;
    QString m_journalPath;
    QString m_mirrorPath;
    QString m_previousPath;
    QString m_previousJournalPath;
    StateFile m_storeFile;
    StateFile m_journalFile;
    StateFile m_mirrorFile;
    StateFile m_previousFile;
    StateFile m_previousJournalFile;
    StateFileReporter m_reporter;
    // While loading, what the keepers report is held until the load knows whether another copy
    // held what a damaged file held.
    bool m_collecting = false;
    QList<StateFileProblem> m_collected;
    // The store file on disk as this process read it intact or wrote it, and whether the journal
    // on disk continues it: what a full write keeps as the previous generation.
    QByteArray m_storeOnDisk;
    bool m_storeOnDiskIntact = false;
    // It read with every member a record: fit to be kept as the previous generation.
    bool m_storeOnDiskWhole = false;
    bool m_journalContinuesStore = false;
    // The journal continuing the store file on disk, as written or read: what a full write keeps
    // as the previous generation's journal.
    QByteArray m_journalText;
    bool m_recordsMissing = false;
    bool m_damagedAtLoad = false;
    // A full write is due: the last load found records in journals, or files that did not read.
    bool m_settleDue = false;
    bool m_written = false;
    qsizetype m_journalRecords = 0;
    // Records of the journal that the store file does not hold.
    qsizetype m_journalAhead = 0;
    qint64 m_nextNumber = 1;
    std::unique_ptr<QFile> m_journal;
    std::unique_ptr<QFile> m_mirror;
};
