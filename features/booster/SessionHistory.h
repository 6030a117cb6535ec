#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The reports of finished game sessions, newest first, at most 20, mirrored in
// session-history.json ({"version": 1, "sessions": [...]}, indented), replaced atomically.
class SessionHistory
{
public:
    static constexpr int kMaxEntries = 20;
    // A larger file is not read: twenty reports never come near it.
    static constexpr qint64 kMaxFileBytes = 1048576;

    explicit SessionHistory(const QString &path);

    QString path() const { return m_path; }
    const QVariantList &entries() const { return m_entries; }

    enum class LoadStatus {
        Absent,
        Loaded,
        // Too large, not JSON, or not an object with a "sessions" array: nothing was taken, and
        // the file was kept aside under ".bad".
        Damaged,
    };
    // Replaces the entries with the file's: every stored report checked again, the ones that
    // name no game left out, at most 20.
    LoadStatus load();
    // The entries of a history file's bytes, as load() takes them; false when they are damaged.
    static bool parse(const QByteArray &bytes, QVariantList *entries);
    // Puts a normalised report first, keeps the newest 20 and writes the file; false when the
    // file could not be written (the entry stays in memory and reaches the file with the next
    // write).
    bool add(const QVariantMap &report);
    // Empties the history and deletes the file. When the file cannot be deleted, an empty
    // history is written over it, so the old sessions do not come back at the next start; false
    // only when neither worked.
    bool clear();
    // Writes the entries; false when the file could not be written.
    bool save() const;

private:
    QString m_path;
    QVariantList m_entries;
};
