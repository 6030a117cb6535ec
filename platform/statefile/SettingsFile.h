#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The settings store ("settings.ini"), which the program and several of its services open on
// their own, each with a handle of its own as they would a QSettings object. Every handle on one
// file in the process shares one store, so that the file is read, checked and written in one
// place, under the state-file rule:
// - the text is the toolkit's own INI format, so that older versions and any other reader read it
//   as before, between a first comment line that holds the SHA-256 of the settings and a last
//   comment line that closes them: the program tells a file it wrote whole from one cut short,
//   emptied or otherwise damaged, which the INI reader itself cannot (it drops whatever follows
//   a cut without a word);
// - a file that no longer matches its digest but still has its last line was edited (by hand,
//   say): it is read as it stands and signed again by the next write; one without the last line
//   was cut short (a file written before that line existed counts as whole only while it
//   matches its digest), in the program's last write or while someone else changed it (an
//   editor's save the power cut stopped): unless the last good copy holds all of it, its whole
//   lines are used (never the line the cut broke), each setting the cut took keeps the last good
//   copy's value, a copy of the whole file is kept aside and the cut is told; the store counts
//   as damaged at its read, so that its owner takes no setting the cut took for a first start's;
// - every write leaves the same text beside the file as its last good copy ("<name>.good"); a
//   copy whose write failed is removed, so that no copy a version behind the file stands in for
//   it, and the failure is told;
// - a damaged file is kept aside ("<name>.bad"), the last good copy is used in its place (and
//   written back), and the process's state-file reporter is told once, saying whether anything
//   was lost; a file without the first line (written by an older version, or by hand) is used as
//   it reads, unless it holds nothing while a last good copy, or anything else of the program's,
//   lies beside it (a program that has run before has settings: an empty file is their loss,
//   not a first start);
// - in a file edited or written by hand, a line the INI reader would not take as it stands (no
//   "key=value", a quote never closed…) is left out and named, so that every other setting reads
//   as written; a copy of the whole file is kept aside;
// - a change is in the store at once and reaches the disk through the ordered writer, never on
//   the caller's thread; a change another program makes to the file is read at the next access
//   and merged with what this process changed meanwhile.
// Handles are cheap; a handle is used from one thread at a time, the store from any.
class SettingsFile
{
public:
    enum Status {
        NoError,
        // The last write did not reach the disk.
        AccessError,
        // The file was damaged when it was read.
        FormatError,
    };

    explicit SettingsFile(const QString &path);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QString fileName() const;

    // The keys and their values, as QSettings has them: "group/key", a value read from the file
    // is text (or a list of texts, or bytes) until the program sets it again.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setValue(const QString &key, const QVariant &value);
    // Removes the key and every key below it.
    void remove(const QString &key);
    bool contains(const QString &key) const;
    QStringList allKeys() const;
    QStringList childKeys() const;
    QStringList childGroups() const;
    void beginGroup(const QString &prefix);
    void endGroup();
    QString group() const;
    int beginReadArray(const QString &prefix);
    void beginWriteArray(const QString &prefix, int size = -1);
    void setArrayIndex(int index);
    void endArray();

    // Asks the ordered writer to write the store (it does after every change in any case).
    void sync();
    // Blocks until every change made so far is on disk, or failed: a write that must come before
    // something else (a backup before the change it backs up), the quit, tests.
    void flush();
    Status status() const;
    // Whether the file was damaged when this process read it first: the store holds its last
    // good copy (or, when that was damaged too, nothing).
    bool damagedAtLoad() const;
    // Whether that damage cost settings that no other copy held.
    bool lostAtLoad() const;
    // The owner cannot use the value under key (it is none of the key's values) and falls back
    // to the default: the process's state-file reporter is told, naming the key with what the
    // file holds there.
    void refuseValue(const QString &key) const;

private:
    struct Store;
    struct Level
    {
        QString prefix;
        bool array = false;
        int index = -1;
        // For an array written without a size: one more than the highest index set.
        int sizeGuess = -1;
    };
    static std::shared_ptr<Store> storeFor(const QString &path);
    QString fullKey(const QString &key) const;
    QString groupPrefix() const;

    std::shared_ptr<Store> m_store;
    QList<Level> m_levels;
};
