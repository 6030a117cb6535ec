#include "features/restore/RestoreFrequencyJournal.h"

#include "features/core/AppPaths.h"
#include "features/core/JsonFile.h"
#include "features/core/ProcessProbes.h"
#include "platform/Clock.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "platform/statefile/StateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

const QString kSystemRestoreKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
const QString kFrequencyValue = QStringLiteral("SystemRestorePointCreationFrequency");
const QString kRestoreRequest = QStringLiteral("restoreRequest");
// Far above the hundred-odd bytes the journal holds.
constexpr qint64 kMaxJournalBytes = 64 * 1024;

long writeFrequency(quint32 minutes)
{
    platform::Registry &registry = platform::registry();
    const long error = registry.createKey(platform::RegHive::LocalMachine, kSystemRestoreKey, platform::RegAccess::SetValue);
    if (error != platform::win32::Success)
        return error;
    return registry.setValue(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, platform::RegValue::fromDword(minutes));
}

long deleteFrequency()
{
    const long error = platform::registry().deleteValue(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue);
    return error == platform::win32::FileNotFound ? platform::win32::Success : error;
}

// The frequency as the registry holds it now.
struct Frequency
{
    // Success or FileNotFound when it could be read (a value of another type than a DWORD is
    // none the program wrote: it reads as unreadable).
    long error = platform::win32::Success;
    bool present = false;
    quint32 minutes = 0;
};

Frequency currentFrequency()
{
    Frequency now;
    platform::RegValue value;
    now.error = platform::registry().queryValue(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, &value);
    if (now.error == platform::win32::Success && value.type != platform::RegType::Dword)
        now.error = platform::win32::InvalidData;
    now.present = now.error == platform::win32::Success;
    if (now.present)
        now.minutes = value.toDword();
    return now;
}

bool readable(const Frequency &now)
{
    return now.error == platform::win32::Success || now.error == platform::win32::FileNotFound;
}

// The record of the value before any override.
QJsonObject recordOf(bool existed, quint32 minutes)
{
    return QJsonObject{
        {QStringLiteral("existed"), existed},
        {QStringLiteral("value"), qint64(existed ? minutes : 0)},
        {QStringLiteral("savedAtUtc"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
    };
}

// What a damaged journal held, as far as the value now tells it: the program lowers the
// frequency only to 0, so a 0 is taken for its own, over a value that is lost, and Windows' own
// interval (no value) stands in for it; any other value, or none, is the user's as it stands.
QJsonObject recordConcludedFrom(const Frequency &now)
{
    const bool lowered = now.present && now.minutes == 0;
    return recordOf(now.present && !lowered, now.minutes);
}

// Whether the journal's writer is another process of this program that still runs.
bool writerStillRuns(const QJsonObject &journal)
{
    const auto pid = quint32(journal.value(QStringLiteral("pid")).toInteger());
    if (pid == 0 || pid == platform::HostProcesses::currentProcessId())
        return false;
    const QString own = ownExeName();
    return !own.isEmpty() && processFileName(pid) == own;
}

QJsonObject stamped(QJsonObject journal, const QString &token)
{
    journal.insert(QStringLiteral("pid"), qint64(platform::HostProcesses::currentProcessId()));
    journal.insert(QStringLiteral("token"), token);
    return journal;
}

// Written whole on the caller's thread (a job's, on the pool), before the change it protects.
bool writeJournal(const QJsonObject &journal, const QString &token, StateFileWriter::Outcome *failure = nullptr)
{
    return writeJsonFile(restoreFrequencyJournalPath(), QJsonDocument(stamped(journal, token)), QJsonDocument::Compact, failure);
}

// The journal with the value as it was before any override: an earlier record is kept, else the
// value is read now. False when it cannot be read for another reason than its absence.
bool journalWithUserValue(QJsonObject *journal)
{
    const RestoreFrequencyJournalRead read = readRestoreFrequencyJournal(journal);
    if (read == RestoreFrequencyJournalRead::Read)
        return true;
    const Frequency now = currentFrequency();
    // Unreadable, or not a DWORD: nothing is changed.
    if (!readable(now))
        return false;
    *journal = read == RestoreFrequencyJournalRead::Damaged ? recordConcludedFrom(now) : recordOf(now.present, now.minutes);
    return true;
}

// A restore was requested and the machine has not restarted since: the value Windows will put
// back is still to come.
bool restoreStillPending(const QJsonObject &journal)
{
    const QJsonObject request = journal.value(kRestoreRequest).toObject();
    if (request.isEmpty())
        return false;
    return !platform::restartedSince(platform::clock(), request.value(QStringLiteral("tickMs")).toInteger(),
                                     request.value(QStringLiteral("wallMs")).toInteger());
}

// Puts the record's value back and removes the journal; false when either fails.
bool putBack(const QJsonObject &record)
{
    const long error = record.value(QStringLiteral("existed")).toBool(false)
        ? writeFrequency(quint32(record.value(QStringLiteral("value")).toInteger()))
        : deleteFrequency();
    if (error != platform::win32::Success)
        return false;
    const QString path = restoreFrequencyJournalPath();
    return QFile::remove(path) || !QFileInfo::exists(path);
}

// The journal could not be read (it is kept aside already): the frequency goes back to Windows'
// own interval where the program's 0 is still in force. Should that fail, what was concluded is
// the journal from now on, so that a later start tries again.
RestoreFrequencyRevert settleDamagedJournal()
{
    const Frequency now = currentFrequency();
    if (!readable(now))
        return RestoreFrequencyRevert::Failed;
    if (!now.present || now.minutes != 0)
        return RestoreFrequencyRevert::NothingLowered;
    const QJsonObject record = recordConcludedFrom(now);
    if (deleteFrequency() == platform::win32::Success)
        return RestoreFrequencyRevert::DefaultPutBack;
    // Queued, not waited for: the start settles on the GUI thread.
    StateFileWriter::instance().replace(restoreFrequencyJournalPath(),
                                        QJsonDocument(stamped(record, QString())).toJson(QJsonDocument::Compact));
    return RestoreFrequencyRevert::Failed;
}

} // namespace

QString restoreFrequencyJournalPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("restore_frequency_journal.json"));
}

RestoreFrequencyJournalRead readRestoreFrequencyJournal(QJsonObject *journal)
{
    *journal = {};
    // Without a reporter of its own: the process's reporter tells the user, from whichever thread
    // (the job's, the start's) meets the damage.
    StateFile file(restoreFrequencyJournalPath(), kMaxJournalBytes);
    QJsonDocument document;
    switch (file.readJson(StateFile::JsonShape::Object, &document)) {
    case StateFile::ReadStatus::Absent:
        return RestoreFrequencyJournalRead::Absent;
    case StateFile::ReadStatus::Damaged:
        return RestoreFrequencyJournalRead::Damaged;
    case StateFile::ReadStatus::Read:
        break;
    }
    const QJsonObject object = document.object();
    const QJsonValue existed = object.value(QStringLiteral("existed"));
    const QJsonValue value = object.value(QStringLiteral("value"));
    const bool valueReads = value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= 0xFFFFFFFF
        && value.toDouble() == double(value.toInteger());
    if (!existed.isBool() || (existed.toBool() && !valueReads)) {
        file.setDamaged(QStringLiteral("it holds no record of the restore-point frequency before it was lowered"));
        return RestoreFrequencyJournalRead::Damaged;
    }
    *journal = object;
    return RestoreFrequencyJournalRead::Read;
}

bool overrideRestoreFrequency(const QString &token, StateFileWriter::Outcome *journalFailure)
{
    QJsonObject journal;
    if (!journalWithUserValue(&journal) || !writeJournal(journal, token, journalFailure))
        return false;
    // The journal is on disk before the value changes, so a crash from here on is undone by
    // the next start. A failed write only leaves Windows' interval in force.
    writeFrequency(0);
    return true;
}

bool recordRestoreFrequencyForRestore(const QString &token)
{
    QJsonObject journal;
    if (!journalWithUserValue(&journal))
        return false;
    platform::Clock &clock = platform::clock();
    journal.insert(kRestoreRequest, QJsonObject{{QStringLiteral("tickMs"), qint64(clock.tickCount())},
                                                {QStringLiteral("wallMs"), clock.currentMSecsSinceEpoch()}});
    return writeJournal(journal, token);
}

RestoreFrequencyRevert settleRestoreFrequencyJournal(const QString &expectedToken)
{
    QJsonObject journal;
    switch (readRestoreFrequencyJournal(&journal)) {
    case RestoreFrequencyJournalRead::Absent:
        return RestoreFrequencyRevert::NothingToDo;
    case RestoreFrequencyJournalRead::Damaged:
        // Whose it was cannot be told: a job's own end settles it as the start would.
        return settleDamagedJournal();
    case RestoreFrequencyJournalRead::Read:
        break;
    }
    if (!expectedToken.isEmpty()) {
        if (journal.value(QStringLiteral("token")).toString() != expectedToken)
            return RestoreFrequencyRevert::NothingToDo;
    } else if (writerStillRuns(journal) || restoreStillPending(journal)) {
        return RestoreFrequencyRevert::LeftInPlace;
    }
    return putBack(journal) ? RestoreFrequencyRevert::Restored : RestoreFrequencyRevert::Failed;
}

bool revertRestoreFrequencyJournal(const QString &expectedToken)
{
    return settleRestoreFrequencyJournal(expectedToken) != RestoreFrequencyRevert::Failed;
}

QString restoreFrequencyRevertText(RestoreFrequencyRevert revert)
{
    switch (revert) {
    case RestoreFrequencyRevert::Restored:
        return QStringLiteral("restored");
    case RestoreFrequencyRevert::DefaultPutBack:
        return QStringLiteral("journal damaged; the lowered frequency was removed, so Windows' own interval applies");
    case RestoreFrequencyRevert::NothingLowered:
        return QStringLiteral("journal damaged; the frequency was not lowered, nothing was put back");
    case RestoreFrequencyRevert::LeftInPlace:
        return QStringLiteral("left in place for the instance or the Windows restore that needs it");
    case RestoreFrequencyRevert::NothingToDo:
        return QStringLiteral("nothing to do");
    case RestoreFrequencyRevert::Failed:
        break;
    }
    return QStringLiteral("failed");
}
