#include "features/restore/RestoreFrequencyJournal.h"

#include "features/core/AppPaths.h"
#include "features/core/JsonFile.h"
#include "features/core/ProcessProbes.h"
#include "platform/Clock.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

const QString kSystemRestoreKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
const QString kFrequencyValue = QStringLiteral("SystemRestorePointCreationFrequency");

long writeFrequency(quint32 minutes)
{
    platform::Registry &registry = platform::registry();
    const long error = registry.createKey(platform::RegHive::LocalMachine, kSystemRestoreKey, platform::RegAccess::SetValue);
    if (error != platform::win32::Success)
        return error;
    return registry.setValue(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, platform::RegValue::fromDword(minutes));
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

} // namespace

QString restoreFrequencyJournalPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("restore_frequency_journal.json"));
}

QJsonObject readRestoreFrequencyJournal(bool *opened)
{
    QFile file(restoreFrequencyJournalPath());
    *opened = file.open(QIODevice::ReadOnly);
    if (!*opened)
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

namespace {

const QString kRestoreRequest = QStringLiteral("restoreRequest");

// The journal with the value as it was before any override: an earlier record is kept, else the
// value is read now. False when it cannot be read for another reason than its absence.
bool journalWithUserValue(QJsonObject *journal)
{
    bool opened = false;
    *journal = readRestoreFrequencyJournal(&opened);
    if (opened && journal->contains(QStringLiteral("existed")))
        return true;
    platform::RegValue value;
    const long error = platform::registry().queryValue(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue, &value);
    bool existed = false;
    quint32 minutes = 0;
    if (error == platform::win32::Success && value.type == platform::RegType::Dword) {
        existed = true;
        minutes = value.toDword();
    } else if (error != platform::win32::FileNotFound) {
        // Unreadable, or not a DWORD: nothing is changed.
        return false;
    }
    *journal = QJsonObject{
        {QStringLiteral("existed"), existed},
        {QStringLiteral("value"), qint64(minutes)},
        {QStringLiteral("savedAtUtc"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
    };
    return true;
}

bool writeJournal(QJsonObject journal, const QString &token, StateFileWriter::Outcome *failure = nullptr)
{
    journal.insert(QStringLiteral("pid"), qint64(platform::HostProcesses::currentProcessId()));
    journal.insert(QStringLiteral("token"), token);
    return writeJsonFile(restoreFrequencyJournalPath(), QJsonDocument(journal), QJsonDocument::Compact, failure);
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

} // namespace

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

bool restoreFrequencyAwaitsRestore()
{
    bool opened = false;
    return restoreStillPending(readRestoreFrequencyJournal(&opened));
}

bool revertRestoreFrequencyJournal(const QString &expectedToken)
{
    const QString path = restoreFrequencyJournalPath();
    if (!QFile::exists(path))
        return true;
    bool opened = false;
    const QJsonObject journal = readRestoreFrequencyJournal(&opened);
    if (!opened)
        return false;
    if (!expectedToken.isEmpty()) {
        if (journal.value(QStringLiteral("token")).toString() != expectedToken)
            return true;
    } else if (writerStillRuns(journal) || restoreStillPending(journal)) {
        return true;
    }
    if (journal.contains(QStringLiteral("existed"))) {
        const auto minutes = quint32(journal.value(QStringLiteral("value")).toInteger());
        long error = platform::win32::Success;
        if (journal.value(QStringLiteral("existed")).toBool(false)) {
            error = writeFrequency(minutes);
        } else {
            error = platform::registry().deleteValue(platform::RegHive::LocalMachine, kSystemRestoreKey, kFrequencyValue);
            if (error == platform::win32::FileNotFound)
                error = platform::win32::Success;
        }
        if (error != platform::win32::Success)
            return false;
    }
    return QFile::remove(path);
}
