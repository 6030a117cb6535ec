#pragma once

#include "platform/statefile/StateFileWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfoList>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What went wrong with a state file, as its keeper reports it.
struct StateFileProblem
{
    enum Kind {
        // It could not be read, or is not what it should be (damaged, of the wrong shape, a
        // folder): nothing of it is used, and it was kept aside.
        Damaged,
        // Part of it could not be read: what could is in use, and a copy was kept aside.
        PartlyDamaged,
        // Far larger than such a file can be: refused unread, and kept aside.
        TooLarge,
        // A save did not reach the disk.
        SaveFailed,
        // The program ended while it was adding the file's last entry: that entry is dropped,
        // and what it was written ahead of was never done, so nothing is lost.
        Interrupted,
    };
    Kind kind = Damaged;
    // The state file.
    QString path;
    // Where the damaged file (or its copy) is kept now; empty when it could not be kept aside and
    // stays where it was.
    QString keptAs;
    // Why, in English, for the log.
    QString detail;
    // Another copy (a last good copy, a mirror, a previous generation) held everything the file
    // held: nothing of it is lost.
    bool nothingLost = false;
    // The file stays where it is (a file of the simulated machine, which other programs share):
    // keptAs is a copy, and what depends on the file fails until it is mended.
    bool stillInPlace = false;
    // For a file read entry by entry (the settings): the entries that could not be used, each
    // back at its default while everything else of the file is in use. name is the entry's (a
    // setting's key; empty for a line that names none), text what the file holds there.
    struct Entry
    {
        QString name;
        QString text;
        bool operator==(const Entry &) const = default;
    };
    QList<Entry> unusable = {};
    // For a file read entry by entry (the settings): it was cut short. Its whole lines are in
    // use, and each entry the cut took is another copy's where one held it, else at its default;
    // unusable lines before the cut are told in a problem of their own.
    bool cutShort = false;
    // A save failed for want of room on the disk that holds the file: nothing is damaged, and
    // freeing space mends it.
    bool diskFull = false;
    // A save failed because the disk is read-only, or the folder may not be written by the
    // program: nothing is damaged either.
    bool readOnly = false;
    bool denied = false;
};

// Told of each problem on the thread that met it (the snapshot store's changes run on workers).
using StateFileReporter = std::function<void(const StateFileProblem &problem)>;

// The one rule for every state file of the program and of the simulated machine (journals, logs,
// reports, the settings, the one-click state, the snapshot store and its journal, the machine's
// registry and services…):
// - a file far above any sane size is refused before it is read;
// - a read that fails for a reason that may pass (access denied, a sharing lock held for a moment
//   by another program) is tried again a few times before the file counts as unreadable;
// - a file that cannot be read, or whose content its owner cannot use, is kept beside the
//   original under "<name>.bad" ("<name>.2.bad"… when that is taken), so that nothing in it is
//   lost, and reported; a file of which the owner uses what still reads is copied there instead;
// - after that the file is held: routine saves (the unchanged content written again, as at exit)
//   do not replace it, only a save of a change the user made does;
// - saves go through the ordered writer (StateFileWriter), never on the caller's thread, and a
//   read waits for the saves of the file asked for before it;
// - a save that fails is reported (once, until a save succeeds again).
// The owner turns reports into what the user sees (the program's facade tells them); a keeper
// without a reporter of its own tells the process's reporter. Not thread-safe: an owner uses its
// keeper from one thread at a time (the outcome of a save arrives on the writer's thread and
// touches nothing but what is shared with it).
class StateFile
{
public:
    // Far above what any of the program's state files grows to.
    static constexpr qint64 kDefaultMaxBytes = 32 * 1024 * 1024;

    enum class ReadStatus {
        // There is no file.
        Absent,
        // The bytes were read.
        Read,
        // The file could not be read or was too large: it is kept aside and reported.
        Damaged,
    };
    enum class Save {
        // Content the user changed: always written (and it ends a hold).
        Change,
        // The same content written again: skipped while the file is held.
        Routine,
    };
    enum class JsonShape { Object, Array };
    // A member that the reader of a JSON object state file reads: its name and the JSON type it
    // has (QJsonValue::Undefined for any), and whether the reader cannot do without it.
    struct JsonMember
    {
        QString name;
        QJsonValue::Type type = QJsonValue::Undefined;
        bool required = false;
    };
    // What a reader reads of a JSON object state file. An object is not the file it reads when a
    // required member is missing, when a member named here is of another type, or when the object
    // holds members but none of these (another file's content, or none the program wrote); an
    // empty object holds nothing to misread. No members: any object.
    using JsonMembers = QList<JsonMember>;

    explicit StateFile(const QString &path = QString(), qint64 maxBytes = kDefaultMaxBytes);

    void setPath(const QString &path);
    QString path() const { return m_path; }
    void setReporter(StateFileReporter reporter);
    // Told of the problems of every keeper without a reporter of its own, on the thread that met
    // them; none when empty. The program sets it while it can tell the user.
    static void setProcessReporter(StateFileReporter reporter);

    // Reads the whole file. Anything in its place that is not a file (a pipe, a socket, a device,
    // a folder) is damaged and never opened: a pipe would hold the reader until something wrote
    // to it, a device might never end.
    ReadStatus read(QByteArray *bytes);
    // As read(), for an owner that uses no more than the first atMost bytes of its file: the rest
    // is not read (a file above the keeper's size is still refused).
    ReadStatus readStart(QByteArray *bytes, qint64 atMost);
    // For a file its owner appends to and never reads whole (a log): false when it is far above
    // its size or not a file (a folder, a pipe), kept aside and reported as a read would have it,
    // without reading it.
    bool withinSize();
    // Reads the file as a JSON document of the given shape, holding the members its reader reads;
    // a file that does not parse, or is of another shape, counts as damaged.
    ReadStatus readJson(JsonShape shape, QJsonDocument *document, const JsonMembers &members = {});
    // The bytes of a state file as a JSON document of the given shape and members; false with
    // *problem saying why (in English, for the log) when they do not parse or are of another shape.
    static bool parseJson(const QByteArray &bytes, JsonShape shape, QJsonDocument *document, QString *problem,
                          const JsonMembers &members = {});
    // Whether the object holds what its reader reads (see JsonMembers); *problem says why not.
    static bool holdsMembers(const QJsonObject &object, const JsonMembers &members, QString *problem);
    // Everything in the place of a state file in the folder whose name matches a filter: files,
    // folders, links, and what is none of them (a pipe, a socket, a device), which read() refuses
    // unopened as the damage it is, where a listing of files alone would pass over it untold.
    // Hidden entries only with QDir::Hidden in also.
    static QFileInfoList entries(const QString &folder, const QStringList &nameFilters, QDir::SortFlags sort = QDir::NoSort,
                                 QDir::Filters also = {});
    // The owner could not use what read() gave: the file is kept aside and reported.
    void setDamaged(const QString &detail);
    // The owner uses what it could read, but not all of the file: a copy is kept aside and
    // reported; the file stays in place.
    void setPartlyDamaged(const QString &detail);
    // Whether the last read met a damaged file (whole or part).
    bool damagedAtRead() const { return m_damagedAtRead; }
    // Whether routine saves are held back (see above).
    bool held() const { return m_held; }

    // Asks the ordered writer to replace the file atomically (written beside it, synced, renamed
    // over it); the caller does not wait. A routine save of a held file is skipped and counts as
    // done. The ticket tells when the file is on disk, and whether the save failed (which is
    // reported too); done, when given, is called on the writer's thread with the outcome.
    StateFileWriter::Ticket save(const QByteArray &bytes, Save kind = Save::Change, StateFileWriter::Done done = {});
    StateFileWriter::Ticket saveJson(const QJsonDocument &document, Save kind = Save::Change,
                                     QJsonDocument::JsonFormat format = QJsonDocument::Indented,
                                     StateFileWriter::Done done = {});
    // Reports a failed save made by the owner itself (a file it writes its own way); once, until
    // savedByOwner() tells that a save succeeded again.
    void saveFailedByOwner(const QString &detail, bool diskFull = false);
    void saveFailedByOwner(const StateFileWriter::Outcome &outcome);
    void savedByOwner();

    // A damaged file is copied aside and stays in place, for a file that others (the simulated
    // machine's other programs) read too: they fail on it as this keeper's owner does, rather
    // than take its absence for an empty state.
    void setKeepInPlace(bool inPlace) { m_keepInPlace = inPlace; }

    // The free name a damaged file at path is kept under.
    static QString asideName(const QString &path);
    // The name of a copy of the file kept aside already, with the same content; empty when there
    // is none.
    static QString keptCopyOf(const QString &path);
    // Tells the reporter, or the process's reporter when there is none.
    static void report(const StateFileReporter &reporter, const StateFileProblem &problem);

    // Test hook: called before each new try of a read that failed for a reason that may pass,
    // with the number of the try to come (2 for the first new one), in place of the wait.
    static void setReadRetryHookForTesting(std::function<void(const QString &path, int attempt)> hook);

private:
    // What a save on the writer's thread shares with the keeper.
    struct Shared;

    // Opens the file, trying again while it fails for a reason that may pass; false with *error
    // empty when there is no file, and with *notAFile when what is there is none.
    static bool openForReading(QFile *file, QString *error, bool *notAFile);

    ReadStatus readUpTo(QByteArray *bytes, qint64 atMost);

    void keepAside(StateFileProblem::Kind kind, const QString &detail, bool copy);
    void keepAsideTooLarge(qint64 size);
    void report(const StateFileProblem &problem) const;

    QString m_path;
    qint64 m_maxBytes;
    std::shared_ptr<Shared> m_shared;
    bool m_damagedAtRead = false;
    bool m_held = false;
    bool m_keepInPlace = false;
};
