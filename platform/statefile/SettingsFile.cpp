#include "platform/statefile/SettingsFile.h"

#include "platform/statefile/IniText.h"
#include "platform/statefile/StateFile.h"
#include "platform/statefile/StateFileWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace {

// The first line of a file this program wrote: the SHA-256 of the settings that follow it.
const QByteArray kHeaderStart = QByteArrayLiteral("; Pacefire settings sha256=");
// The last line of a file this program writes, after the settings: a file without it was cut
// short, while one that has it and no longer matches its digest was edited (by hand, say) and is
// read as it stands. Files written before this line existed end with their last setting: whole
// when they match their digest, otherwise taken as cut.
const QByteArray kEndLine = QByteArrayLiteral("; Pacefire settings end: a file without this line counts as cut short");
// The first line under the digest line: how many bytes of settings follow it, as written. Under
// the digest, so that every version that checks the digest reads the file as whole. Earlier
// versions tell an edit from a cut by it, and it is still written for them; this one tells a cut
// by the end line alone, since an edit that made the file longer and was then cut (an editor's
// save stopped by a power cut) can be no shorter than the file was written.
const QByteArray kSizeLineStart = QByteArrayLiteral("; Pacefire settings size=");
// Far above any settings file the program writes.
constexpr qint64 kMaxSettingsBytes = 8 * 1024 * 1024;
// Room the INI writer needs beside the text it writes (its temporary file's blocks).
constexpr qint64 kSerialiseRoomBytes = 64 * 1024;

using Values = QMap<QString, QVariant>;
// A change since the last write began: the value set, or none for a removal (of the key and
// every key below it).
using Changes = QMap<QString, std::optional<QVariant>>;

struct Stamp
{
    quint64 inode = 0;
    qint64 mtimeNs = 0;
    qint64 size = -1;
    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

QString normalizedKey(const QString &key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result.append(c);
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

bool isBelow(const QString &key, const QString &prefix)
{
    return prefix.isEmpty() || key == prefix || (key.startsWith(prefix) && key.at(prefix.size()) == QLatin1Char('/'));
}

void removeBelow(Values &values, const QString &prefix)
{
    for (auto it = values.begin(); it != values.end();) {
        if (isBelow(it.key(), prefix))
            it = values.erase(it);
        else
            ++it;
    }
}

void applyChanges(Values &values, const Changes &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value())
            values.insert(it.key(), *it.value());
        else
            removeBelow(values, it.key());
    }
}

// A settings file is text; random bytes or a binary file in its place is not one.
bool looksLikeText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t');
    });
}

// An entry's text as the user is shown it: cut where it would not fit a message.
QString shownEntry(QString text)
{
    if (text.size() > 80)
        text = text.left(79) + QChar(0x2026);
    return text;
}

// The lines of INI text the toolkit's reader takes as they stand, and those it would not: a line
// that is no "key=value", no "[section]" and no comment (the reader drops it, or takes it for a
// section and files the settings after it there), and one whose quote is never closed or that
// ends in a lone backslash (the reader runs it on into the lines after it, and takes them with
// it). Those are left out, so that every other setting reads as written, and named.
struct LineCheck
{
    QByteArray usable;
    QList<StateFileProblem::Entry> unusable;
};

// Where the line's first "=" outside quotes is (-1 when none), and whether it runs on into the
// next line.
qsizetype scanLine(const QByteArray &line, bool *runsOn)
{
    qsizetype equals = -1;
    bool quoted = false;
    *runsOn = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '\\') {
            if (i + 1 == line.size()) {
                *runsOn = true;
                return equals;
            }
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted && equals >= 0) {
            break; // a comment follows the value
        } else if (c == '=' && !quoted && equals < 0) {
            equals = i;
        }
    }
    *runsOn = quoted;
    return equals;
}

LineCheck checkLines(const QByteArray &text)
{
    static const QRegularExpression leadingName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_./-]*"));
    LineCheck check;
    QString section;
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        bool runsOn = false;
        bool usable = true;
        QString name;
        if (trimmed.isEmpty() || trimmed.startsWith(';')) {
            // blank, or a comment
        } else if (trimmed.startsWith('[')) {
            scanLine(trimmed, &runsOn);
            const qsizetype close = trimmed.indexOf(']');
            usable = close > 1 && !runsOn;
            if (usable) {
                section = QString::fromUtf8(trimmed.mid(1, close - 1)).trimmed();
                if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                    section.clear();
            }
        } else {
            const qsizetype equals = scanLine(line, &runsOn);
            const QString key = QString::fromUtf8(equals >= 0 ? line.left(equals) : trimmed).trimmed();
            name = equals >= 0 ? key : leadingName.match(key).captured();
            usable = equals >= 0 && !key.isEmpty() && !runsOn;
            if (!name.isEmpty() && !section.isEmpty())
                name = section + QLatin1Char('/') + name;
        }
        if (usable) {
            check.usable += line + '\n';
            continue;
        }
        check.unusable.append({name, shownEntry(QString::fromUtf8(trimmed))});
    }
    return check;
}

// The INI text is read in memory, as the toolkit reads it: a read writes nothing, so that a full
// disk never makes intact settings look damaged. *formatError is set for text the toolkit would
// report as malformed.
void parseIni(const QByteArray &text, Values *values, bool *formatError)
{
    *formatError = !IniText::parse(text, values);
}

// The text of a file this program writes: the digest line, the size line, the settings, the end
// line.
QByteArray signedText(QByteArray body)
{
    if (!body.isEmpty() && !body.endsWith('\n'))
        body += '\n';
    const QByteArray sized = kSizeLineStart + QByteArray::number(body.size()) + '\n' + body;
    return kHeaderStart + QCryptographicHash::hash(sized, QCryptographicHash::Sha256).toHex() + '\n' + sized + kEndLine + '\n';
}

// The text is made by the toolkit's own INI writer, which writes only files: a temporary file
// beside the settings holds it meanwhile. That writer does not notice a write that fails at its
// close (a full disk leaves the file empty or cut), so the text is read back and must hold every
// key before it may replace the settings.
bool serialiseIni(const Values &values, const QString &folder, QByteArray *text, StateFileWriter::Outcome *outcome)
{
    // The writer's own failures (its lock file, its temporary file) say nothing of why: a disk
    // without room for what it writes is told as such.
    const auto failed = [&](const QString &error, qint64 needed) {
        const qint64 room = QStorageInfo(folder).bytesAvailable();
        *outcome = {false, error, room >= 0 && room < needed + kSerialiseRoomBytes};
        return false;
    };
    QDir().mkpath(folder);
    QTemporaryFile scratch(folder + QStringLiteral("/.settings-XXXXXX.ini"));
    if (!scratch.open()) {
        // Its own call says why: a folder this user may not write in, a read-only disk, a full one.
        *outcome = StateFileWriter::lastCallFailed(scratch, QStringLiteral("its temporary file cannot be made"));
        // Where the call's error names none of those, the room left on the disk may still tell.
        if (!outcome->diskFull && !outcome->denied && !outcome->readOnly)
            failed(outcome->error, 0);
        return false;
    }
    scratch.close();
    {
        QSettings writer(scratch.fileName(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            writer.setValue(it.key(), it.value());
        writer.sync();
        if (writer.status() != QSettings::NoError)
            return failed(QStringLiteral("the INI text could not be made"), 0);
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return failed(written.errorString(), 0);
    const QByteArray body = written.readAll();
    Values readBack;
    IniText::parse(body, &readBack);
    if (readBack.keys() != values.keys())
        return failed(QStringLiteral("the INI text was cut short while it was made (%1 of %2 keys)").arg(readBack.size()).arg(values.size()),
                      body.size());
    *text = signedText(body);
    return true;
}

// What a read of the file (or of its last good copy) found.
struct Reading
{
    enum Verdict {
        Absent,
        // Written whole by this program.
        Ours,
        // Written by this program and changed since (by hand, say), but not cut short.
        Edited,
        // Written by this program, changed since and without its end line: cut short, in its own
        // last write or while someone else wrote it (an editor's save). values holds its whole
        // lines, the line a cut broke left out.
        Cut,
        // Without the program's first line: an older version's, or written by hand.
        Foreign,
        Damaged,
    };
    Verdict verdict = Absent;
    Values values;
    bool formatError = false;
    // Lines of an edited, cut or foreign file that were left out.
    QList<StateFileProblem::Entry> unusable;
    // Kept aside by the read itself (a folder, too large, unreadable).
    bool keptAside = false;
    QString detail;
    QByteArray bytes;
};

// Where the end line that closes the text begins; -1 when the text does not end with one.
qsizetype trailingEndLine(const QByteArray &text)
{
    for (const QByteArray &ending : {kEndLine + '\n', kEndLine}) {
        const qsizetype at = text.size() - ending.size();
        if (text.endsWith(ending) && (at == 0 || text.at(at - 1) == '\n'))
            return at;
    }
    return -1;
}

// Whether a line of the text is the end line: the file was not cut before it, whatever was
// changed or added around it.
bool holdsEndLine(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    return std::any_of(lines.cbegin(), lines.cend(), [](const QByteArray &line) { return line.trimmed() == kEndLine; });
}

// Whether the folder holds anything of the program's but the settings file itself (and the
// scratch files of its reads and writes): the settings of a program that has run before.
bool otherStateBeside(const QString &path)
{
    const QFileInfo info(path);
    const QStringList entries = info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.cbegin(), entries.cend(), [&info](const QString &name) {
        return name != info.fileName() && !name.startsWith(QLatin1String(".settings-"));
    });
}

// settingsExpected: a last good copy or the program's other state lies beside the file, so that
// a file holding nothing is damage rather than a first start.
Reading readSettings(StateFile &file, bool settingsExpected)
{
    Reading reading;
    const StateFile::ReadStatus status = file.read(&reading.bytes);
    if (status == StateFile::ReadStatus::Absent)
        return reading;
    reading.verdict = Reading::Damaged;
    if (status == StateFile::ReadStatus::Damaged) {
        reading.keptAside = true;
        return reading;
    }
    const QByteArray &bytes = reading.bytes;
    QByteArray text = bytes;
    Reading::Verdict readAs = Reading::Foreign;
    if (bytes.startsWith(kHeaderStart)) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0) {
            reading.detail = QStringLiteral("it is cut short");
            return reading;
        }
        const QByteArray rest = bytes.mid(end + 1);
        const QByteArray digest = bytes.mid(kHeaderStart.size(), end - kHeaderStart.size());
        const auto matches = [&digest](const QByteArray &signedPart) {
            return digest == QCryptographicHash::hash(signedPart, QCryptographicHash::Sha256).toHex();
        };
        const qsizetype endLine = trailingEndLine(rest);
        const QByteArray body = endLine >= 0 ? rest.left(endLine) : rest;
        if (matches(body)) {
            parseIni(body, &reading.values, &reading.formatError);
            if (reading.formatError) {
                reading.detail = QStringLiteral("it does not read as settings");
                return reading;
            }
            reading.verdict = Reading::Ours;
            return reading;
        }
        // Changed since it was written. With its end line it was edited, and reads as it stands.
        // Without it, it was cut short (what follows a cut would be lost without a word): the
        // reader of the store tells from its last good copy whether that copy holds all of it.
        if (!holdsEndLine(rest)) {
            // Where the text's last line begins: a line without its line break is one the cut
            // may have taken the end of, and its value is never taken ("appTheme=lig").
            const qsizetype lastLine = rest.lastIndexOf('\n') + 1;
            if (!looksLikeText(rest)) {
                reading.detail = QStringLiteral("it is not text");
                return reading;
            }
            const LineCheck whole = checkLines(rest.left(lastLine));
            parseIni(whole.usable, &reading.values, &reading.formatError);
            reading.unusable = whole.unusable;
            reading.verdict = Reading::Cut;
            reading.detail = QStringLiteral("it does not match the digest it was written with and lacks its end line (cut short)");
            return reading;
        }
        text = rest;
        readAs = Reading::Edited;
    } else if (!bytes.isEmpty() && kHeaderStart.startsWith(bytes)) {
        reading.detail = QStringLiteral("it is cut short");
        return reading;
    }
    if (!looksLikeText(text)) {
        reading.detail = QStringLiteral("it is not text");
        return reading;
    }
    const LineCheck lines = checkLines(text);
    parseIni(lines.usable, &reading.values, &reading.formatError);
    // Empty, or of another shape (JSON, say): nothing of it reads as settings. Only in a folder
    // that holds nothing else is that simply no settings yet.
    if (readAs == Reading::Foreign && reading.values.isEmpty() && settingsExpected) {
        reading.detail = bytes.trimmed().isEmpty() ? QStringLiteral("it is empty") : QStringLiteral("it holds no settings");
        return reading;
    }
    reading.unusable = lines.unusable;
    reading.verdict = readAs;
    return reading;
}

} // namespace

struct SettingsFile::Store : std::enable_shared_from_this<Store>
{
    QString path;
    QString goodPath;
    QString folder;
    std::mutex mutex;
    Values values;
    Changes changes;
    Stamp known;
    bool writeQueued = false;
    int writesInFlight = 0;
    bool lastWriteFailed = false;
    bool written = false;
    bool damagedAtLoad = false;
    bool lostAtLoad = false;
    StateFile file;
    StateFile goodFile;
    // Reports wait here until the store's lock is released (the one told may read the settings),
    // and until a read has decided whether another copy held everything.
    QList<StateFileProblem> collected;
    QList<StateFileProblem> toTell;

    explicit Store(const QString &settingsPath)
        : path(settingsPath)
        , goodPath(settingsPath + QStringLiteral(".good"))
        , folder(QFileInfo(settingsPath).path())
        , file(settingsPath, kMaxSettingsBytes)
        , goodFile(settingsPath + QStringLiteral(".good"), kMaxSettingsBytes)
    {
        const StateFileReporter keeper = [this](const StateFileProblem &problem) { collected.append(problem); };
        file.setReporter(keeper);
        goodFile.setReporter(keeper);
    }

    void report(bool nothingLost)
    {
        for (StateFileProblem problem : std::exchange(collected, {})) {
            problem.nothingLost = problem.kind != StateFileProblem::SaveFailed && nothingLost;
            toTell.append(problem);
        }
    }

    // Tells what waits, outside the store's lock.
    void tell()
    {
        QList<StateFileProblem> told;
        {
            std::lock_guard lock(mutex);
            told = std::exchange(toTell, {});
        }
        for (const StateFileProblem &problem : std::as_const(told))
            StateFile::report({}, problem);
    }

    // Reads the file, with its last good copy in place of a damaged one; *recovered is set when
    // the file was damaged and the copy held all of it, *partly when a file of another program
    // read only in part. False when the file was damaged.
    bool readLocked(Values *read, bool *recovered, bool *partly)
    {
        *recovered = false;
        *partly = false;
        Reading main = readSettings(file, QFileInfo::exists(goodPath) || otherStateBeside(path));
        if (main.verdict == Reading::Cut) {
            const Reading good = readSettings(goodFile, false);
            // Cut short in its last write: the last good copy holds all of it.
            if (good.verdict == Reading::Ours && good.bytes.size() > main.bytes.size() && good.bytes.startsWith(main.bytes)) {
                file.setDamaged(main.detail);
                *read = good.values;
                *recovered = true;
                return false;
            }
            if (good.verdict != Reading::Ours && good.verdict != Reading::Absent && !good.keptAside)
                goodFile.setDamaged(good.detail.isEmpty() ? QStringLiteral("it was not written whole by Pacefire") : good.detail);
            // Cut while it was being changed (an edit saved by an editor the power cut stopped),
            // or cut with no copy that holds what it took: every whole line before the cut is
            // used, and each setting the cut took keeps the last good copy's value. One that no
            // copy holds stays unset, in a store damaged at its read: the start keeps such an
            // opt-out off rather than take it for a first start's. A copy of the whole file is
            // kept aside, and the cut is told.
            Values kept = main.values;
            if (good.verdict == Reading::Ours) {
                for (auto it = good.values.cbegin(); it != good.values.cend(); ++it) {
                    if (!kept.contains(it.key()))
                        kept.insert(it.key(), it.value());
                }
            }
            if (kept.isEmpty()) {
                file.setDamaged(main.detail);
                read->clear();
                return false;
            }
            const qsizetype before = collected.size();
            file.setPartlyDamaged(good.verdict == Reading::Ours
                                      ? QStringLiteral("it is cut short; every whole line before the cut is used, and the last good copy for "
                                                       "the settings the cut took")
                                      : QStringLiteral("it is cut short; every whole line before the cut is used"));
            if (collected.size() > before) {
                collected.last().cutShort = true;
                // Lines before the cut that do not read as settings are named on their own.
                if (!main.unusable.isEmpty()) {
                    StateFileProblem unusable = collected.last();
                    unusable.cutShort = false;
                    unusable.unusable = main.unusable;
                    unusable.detail = QStringLiteral("lines before the cut that do not read as settings were left out");
                    collected.append(unusable);
                }
            }
            *partly = true;
            *read = kept;
            return true;
        }
        if (main.verdict == Reading::Damaged) {
            if (!main.keptAside)
                file.setDamaged(main.detail);
            const Reading good = readSettings(goodFile, false);
            if (good.verdict == Reading::Ours) {
                *read = good.values;
                *recovered = true;
            } else {
                if (good.verdict != Reading::Absent && !good.keptAside)
                    goodFile.setDamaged(good.detail.isEmpty() ? QStringLiteral("it was not written whole by Pacefire") : good.detail);
                read->clear();
            }
            return false;
        }
        if (!main.unusable.isEmpty()) {
            // The lines left out are named; a copy of the whole file keeps them as they were.
            QStringList named;
            for (const StateFileProblem::Entry &entry : std::as_const(main.unusable))
                named.append(entry.name.isEmpty() ? QStringLiteral("\"%1\"").arg(entry.text) : entry.name);
            const qsizetype before = collected.size();
            file.setPartlyDamaged(QStringLiteral("lines that do not read as settings were left out: %1").arg(named.join(QStringLiteral(", "))));
            if (collected.size() > before)
                collected.last().unusable = main.unusable;
            *partly = true;
        } else if (main.formatError) {
            file.setPartlyDamaged(QStringLiteral("it is cut short or malformed"));
            *partly = true;
        }
        *read = main.values;
        // An edit is signed again, and its last good copy follows it.
        if (main.verdict == Reading::Edited)
            queueWriteLocked();
        if (main.verdict == Reading::Ours) {
            // The last good copy follows the file: one left behind by an interrupted write, or
            // damaged, is written again.
            QByteArray goodBytes;
            const StateFile::ReadStatus status = goodFile.read(&goodBytes);
            if (status == StateFile::ReadStatus::Read && goodBytes != main.bytes) {
                // Only a copy this program wrote whole is a good copy.
                const Reading good = readSettings(goodFile, false);
                if (good.verdict != Reading::Ours && good.verdict != Reading::Absent && !good.keptAside)
                    goodFile.setDamaged(good.detail.isEmpty() ? QStringLiteral("it was not written whole by Pacefire") : good.detail);
            }
            if (status != StateFile::ReadStatus::Read || goodBytes != main.bytes)
                queueWriteLocked();
        }
        return true;
    }

    void loadLocked()
    {
        bool recovered = false;
        bool partly = false;
        const bool whole = readLocked(&values, &recovered, &partly);
        damagedAtLoad = !whole || partly;
        lostAtLoad = (!whole && !recovered) || partly;
        // What was recovered goes back into the file.
        if (damagedAtLoad)
            queueWriteLocked();
        known = stampOf(path);
        report(!lostAtLoad);
    }

    // Another program changed the file since this process read or wrote it: what it wrote is
    // taken, with this process's changes since its last write on top. A file damaged meanwhile is
    // kept aside, and the store (its good copy) written again.
    void mergeFromDiskLocked()
    {
        // Something that is no file in its place (a folder) is nothing another program wrote:
        // the write that comes fails, and says so.
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) {
            known = stampOf(path);
            return;
        }
        Values read;
        bool recovered = false;
        bool partly = false;
        const bool whole = readLocked(&read, &recovered, &partly);
        if (whole && QFileInfo::exists(path)) {
            applyChanges(read, changes);
            values = read;
        } else {
            queueWriteLocked();
        }
        known = stampOf(path);
        report(true);
    }

    void refreshLocked()
    {
        if (writeQueued || writesInFlight > 0)
            return; // the write to come merges what another program changed
        const Stamp now = stampOf(path);
        if (now == known)
            return;
        mergeFromDiskLocked();
    }

    void queueWriteLocked()
    {
        if (writeQueued)
            return;
        writeQueued = true;
        StateFileWriter::instance().run(path, [self = shared_from_this()](StateFileWriter::Outcome *outcome) { return self->write(outcome); });
    }

    // On the writer's thread.
    bool write(StateFileWriter::Outcome *outcome)
    {
        Values snapshot;
        Changes written;
        {
            std::lock_guard lock(mutex);
            writeQueued = false;
            if (!(stampOf(path) == known))
                mergeFromDiskLocked();
            snapshot = values;
            written = std::exchange(changes, {});
            ++writesInFlight;
        }
        QByteArray text;
        const bool ok = serialiseIni(snapshot, folder, &text, outcome) && StateFileWriter::replaceNow(path, text, outcome);
        // The last good copy is a second copy, written once the file itself is on disk. One a
        // failed write left a version behind would stand in for the file at its next cut with
        // values the user has changed since (an opt-out back on): it goes, and the failure is
        // told as any other save's. (Before the file is on disk it stays: it may be the only copy
        // of the settings, the file kept aside as damaged.)
        StateFileWriter::Outcome goodOutcome;
        const bool goodWritten = ok && StateFileWriter::replaceNow(goodPath, text, &goodOutcome);
        if (ok && !goodWritten && QFileInfo(goodPath).isFile())
            QFile::remove(goodPath);
        {
            std::lock_guard lock(mutex);
            --writesInFlight;
            lastWriteFailed = !ok;
            if (ok) {
                known = stampOf(path);
                this->written = true;
                file.savedByOwner();
                if (goodWritten) {
                    goodFile.savedByOwner();
                } else {
                    goodFile.saveFailedByOwner(goodOutcome);
                    report(false);
                }
            } else {
                // Still to be merged over what another program writes.
                for (auto it = written.cbegin(); it != written.cend(); ++it) {
                    if (!changes.contains(it.key()))
                        changes.insert(it.key(), it.value());
                }
                file.saveFailedByOwner(*outcome);
                report(false);
            }
        }
        tell();
        return ok;
    }
};

std::shared_ptr<SettingsFile::Store> SettingsFile::storeFor(const QString &path)
{
    // A store lives while a handle on it does, or a write of it is still to come.
    static std::mutex mutex;
    static QHash<QString, std::weak_ptr<Store>> stores;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    std::lock_guard lock(mutex);
    std::shared_ptr<Store> store = stores.value(key).lock();
    if (!store) {
        store = std::make_shared<Store>(key);
        stores.insert(key, store);
        std::lock_guard storeLock(store->mutex);
        store->loadLocked();
    }
    return store;
}

SettingsFile::SettingsFile(const QString &path)
    : m_store(storeFor(path))
{
    m_store->tell();
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::fileName() const
{
    return m_store->path;
}

QString SettingsFile::groupPrefix() const
{
    QString prefix;
    for (const Level &level : m_levels) {
        prefix += level.prefix;
        if (level.array && level.index >= 0)
            prefix += QLatin1Char('/') + QString::number(level.index + 1);
        prefix += QLatin1Char('/');
    }
    return prefix;
}

QString SettingsFile::fullKey(const QString &key) const
{
    return normalizedKey(groupPrefix() + key);
}

QVariant SettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    const QString full = fullKey(key);
    QVariant value;
    {
        std::lock_guard lock(m_store->mutex);
        m_store->refreshLocked();
        value = m_store->values.value(full, defaultValue);
    }
    m_store->tell();
    return value;
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    const QString full = fullKey(key);
    if (full.isEmpty())
        return;
    {
        std::lock_guard lock(m_store->mutex);
        m_store->refreshLocked();
        m_store->values.insert(full, value);
        m_store->changes.insert(full, value);
        m_store->queueWriteLocked();
    }
    m_store->tell();
}

void SettingsFile::remove(const QString &key)
{
    const QString full = normalizedKey(key.isEmpty() ? groupPrefix() : fullKey(key));
    {
        std::lock_guard lock(m_store->mutex);
        m_store->refreshLocked();
        removeBelow(m_store->values, full);
        for (auto it = m_store->changes.begin(); it != m_store->changes.end();) {
            if (isBelow(it.key(), full))
                it = m_store->changes.erase(it);
            else
                ++it;
        }
        m_store->changes.insert(full, std::nullopt);
        m_store->queueWriteLocked();
    }
    m_store->tell();
}

bool SettingsFile::contains(const QString &key) const
{
    const QString full = fullKey(key);
    bool contained = false;
    {
        std::lock_guard lock(m_store->mutex);
        m_store->refreshLocked();
        contained = m_store->values.contains(full);
    }
    m_store->tell();
    return contained;
}

QStringList SettingsFile::allKeys() const
{
    const QString prefix = groupPrefix();
    QStringList keys;
    {
        std::lock_guard lock(m_store->mutex);
        m_store->refreshLocked();
        for (auto it = m_store->values.cbegin(); it != m_store->values.cend(); ++it) {
            if (it.key().startsWith(prefix))
                keys.append(it.key().mid(prefix.size()));
        }
    }
    m_store->tell();
    return keys;
}

QStringList SettingsFile::childKeys() const
{
    QStringList keys = allKeys();
    keys.removeIf([](const QString &key) { return key.contains(QLatin1Char('/')); });
    return keys;
}

QStringList SettingsFile::childGroups() const
{
    QStringList groups;
    for (const QString &key : allKeys()) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        if (slash > 0 && !groups.contains(key.left(slash)))
            groups.append(key.left(slash));
    }
    return groups;
}

void SettingsFile::beginGroup(const QString &prefix)
{
    m_levels.append({normalizedKey(prefix), false, -1, -1});
}

void SettingsFile::endGroup()
{
    if (!m_levels.isEmpty())
        m_levels.removeLast();
}

QString SettingsFile::group() const
{
    QString prefix = groupPrefix();
    prefix.chop(1);
    return prefix;
}

int SettingsFile::beginReadArray(const QString &prefix)
{
    const int size = value(normalizedKey(prefix) + QStringLiteral("/size")).toInt();
    m_levels.append({normalizedKey(prefix), true, -1, -1});
    return size;
}

void SettingsFile::beginWriteArray(const QString &prefix, int size)
{
    m_levels.append({normalizedKey(prefix), true, -1, size < 0 ? 0 : -1});
    if (size < 0)
        remove(QStringLiteral("size"));
    else
        setValue(QStringLiteral("size"), size);
}

void SettingsFile::setArrayIndex(int index)
{
    if (m_levels.isEmpty() || !m_levels.last().array)
        return;
    Level &level = m_levels.last();
    level.index = index;
    if (level.sizeGuess >= 0)
        level.sizeGuess = std::max(level.sizeGuess, index + 1);
}

void SettingsFile::endArray()
{
    if (m_levels.isEmpty())
        return;
    const Level level = m_levels.takeLast();
    if (level.sizeGuess >= 0)
        setValue(level.prefix + QStringLiteral("/size"), level.sizeGuess);
}

void SettingsFile::sync()
{
    std::lock_guard lock(m_store->mutex);
    if (!m_store->changes.isEmpty())
        m_store->queueWriteLocked();
}

void SettingsFile::flush()
{
    StateFileWriter::instance().flush(m_store->path);
}

SettingsFile::Status SettingsFile::status() const
{
    std::lock_guard lock(m_store->mutex);
    if (m_store->lastWriteFailed)
        return AccessError;
    if (m_store->damagedAtLoad && !m_store->written)
        return FormatError;
    return NoError;
}

bool SettingsFile::damagedAtLoad() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->damagedAtLoad;
}

bool SettingsFile::lostAtLoad() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->lostAtLoad;
}

void SettingsFile::refuseValue(const QString &key) const
{
    const QString full = fullKey(key);
    QVariant value;
    StateFileProblem problem;
    {
        std::lock_guard lock(m_store->mutex);
        value = m_store->values.value(full);
        problem.path = m_store->path;
    }
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QStringLiteral(", ")) : value.toString();
    problem.kind = StateFileProblem::PartlyDamaged;
    // What takes its place is the owner's to say (an opt-out stays off, its default on; a language
    // follows the system's): the file's record names only the value it cannot use.
    problem.detail = QStringLiteral("the value of %1 is none of its values, so Pacefire does not use it").arg(full);
    problem.unusable = {{full, shownEntry(text)}};
    qWarning("SettingsFile: %s: %s", qPrintable(problem.path), qPrintable(problem.detail));
    StateFile::report({}, problem);
}
