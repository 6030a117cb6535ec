#pragma once

#include "platform/statefile/StateFile.h"
#include "playbook/PlaybookSnapshot.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

// The snapshot store on disk. "playbook_snapshots.json" holds the whole store as one compact
// JSON object protected for the current Windows user, written as "KWDL-DPAPI-v1:" and the
// Base64 of the protected bytes. Beside it, "playbook_snapshots.journal" holds the changes made
// since that file was written: a first line naming the store file it continues (by the SHA-256
// of its bytes), then one protected record per line, each synced to disk before the change it
// records is made. So a change costs one small record, not a rewrite of the whole store, and
// the previous state of every target is on disk before the target changes.
//
// Loading folds the journal into the store; a full write replaces the store file and starts a
// journal whose first record is the change that called for the write. A journal that names
// another store file beside a store that reads is left over from a full write that ended before
// its journal was replaced: everything in it is already in the store, and it is ignored. A last
// record cut short was being written when the program ended: its change was never made, and it
// is ignored too.
//
// What cannot be read costs nothing more than itself. Every record stands alone, so when the
// store file cannot be read (another user or computer, damaged, plain JSON) the journal's records
// are recovered all the same, on top of the previous generation of the store: each full write
// first keeps the store file it replaces, and that file's journal, as
// "playbook_snapshots.previous.json" and ".previous.journal". A damaged file, or a damaged line of
// the journal, is kept aside through the state-file rule (StateFile: "<name>.bad") and reported.
//
// Not thread-safe: the engine calls it under its store's lock.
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
    // Told of a file that could not be read (kept aside) and of a full write that failed.
    void setReporter(StateFileReporter reporter);

    // Reads the store file and folds the journal into it (with the previous generation under
    // them when the store file cannot be read). Writes nothing but what it keeps aside.
    Records load();
    // Whether the last load met a store file or journal that could not be read, whole or in part:
    // records may be missing.
    bool damagedAtLoad() const { return m_damagedAtLoad; }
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
    // Writes the whole store and starts a journal that begins with change, when one is given.
    // False when the store file could not be written: the files on disk are then as before.
    bool writeAll(const Records &records, const Change *change = nullptr);
    // Appends one change to the journal and syncs it to disk: the record stored under key, or,
    // with a null snapshot, its removal. False when it is not on disk; the journal is then as
    // before.
    bool append(const QString &key, const PlaybookSnapshot *snapshot);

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
    // Applies the records of a journal's lines after its header; *count counts the lines read
    // whole and *damagedLines those of them that do not read.
    static void applyJournalLines(const QByteArray &lines, Records *records, qsizetype *count, qsizetype *damagedLines);

private:
    static QByteArray journalLine(const QString &key, const PlaybookSnapshot *snapshot, bool *ok);
    // The previous generation's records: its store file and, when it continues that file, its
    // journal. Nothing when it cannot be read; it is only ever a fallback.
    Records previousGeneration() const;
    bool keepPreviousGeneration();
    bool startJournal(const QByteArray &storeBytes, const Change *change);

    QString m_path;
    QString m_journalPath;
    QString m_previousPath;
    QString m_previousJournalPath;
    StateFile m_storeFile;
    StateFile m_journalFile;
    // The store file on disk as this process read it intact or wrote it, and whether the journal
    // on disk continues it: what a full write keeps as the previous generation.
    QByteArray m_storeOnDisk;
    bool m_storeOnDiskIntact = false;
    bool m_journalContinuesStore = false;
    bool m_damagedAtLoad = false;
    bool m_written = false;
    qsizetype m_journalRecords = 0;
    std::unique_ptr<QFile> m_journal;
};
