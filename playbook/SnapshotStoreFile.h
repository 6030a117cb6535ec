#pragma once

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
// Loading folds the journal into the store; a full write replaces the store file and starts an
// empty journal. A journal that names another store file is left over from a full write that
// ended before its journal was replaced: everything in it is already in the store, and it is
// ignored. A last record cut short was being written when the program ended: its change was
// never made, and it is ignored too. Anything else that cannot be read (a store file of another
// user or computer, a damaged file or record, plain JSON) is kept: it is moved aside under a
// name with a time stamp before the first full write replaces it.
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

    // Reads the store file and folds the journal into it. Never writes.
    Records load();
    // Whether the next change must be saved by a full write rather than a journal record: the
    // first change after loading, a journal grown past the store's own size, or a journal that
    // cannot be appended to.
    bool needsFullWrite(qsizetype recordCount) const;
    // Writes the whole store and starts an empty journal. Files that could not be read at load
    // are moved aside first; *notices gets one line for each. False when the store file could not
    // be written (or an unreadable file not moved aside): the files on disk are then as before.
    bool writeAll(const Records &records, QStringList *notices);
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

private:
    void readJournal(const QByteArray &storeBytes, Records *records);
    // Moves an unreadable file aside; false when it stays in the way.
    bool moveAside(const QString &path, const QString &suffix, const QString &what, QStringList *notices);
    bool startJournal(const QByteArray &storeBytes);

    QString m_path;
    QString m_journalPath;
    bool m_storeUnreadable = false;
    bool m_journalUnreadable = false;
    bool m_written = false;
    qsizetype m_journalRecords = 0;
    std::unique_ptr<QFile> m_journal;
};
