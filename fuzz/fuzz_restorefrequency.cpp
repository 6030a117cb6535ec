// libFuzzer target: the restore-point frequency journal, restore_frequency_journal.json, on a
// simulated machine whose frequency value is set (the first byte's low bit) or absent. Whatever
// the file holds, the start-up revert settles it: the journal is gone and the value is a DWORD or
// absent. A job that starts over such a file (the next bit) and ends puts back the value as it was
// unless the file recorded one of its own, and leaves no journal.

#include "features/restore/RestoreFrequencyJournal.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMachine.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace platform;

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
const QString kValue = QStringLiteral("SystemRestorePointCreationFrequency");

// The value as a DWORD, -1 when absent, -2 when of another type.
qint64 frequency()
{
    RegValue value;
    const long error = registry().queryValue(RegHive::LocalMachine, kKey, kValue, &value);
    if (error == win32::FileNotFound)
        return -1;
    return error == win32::Success && value.type == RegType::Dword ? qint64(value.toDword()) : -2;
}

void setFrequency(bool present)
{
    if (present) {
        registry().createKey(RegHive::LocalMachine, kKey, RegAccess::AllAccess);
        fuzz::require(registry().setValue(RegHive::LocalMachine, kKey, kValue, RegValue::fromDword(1440)) == win32::Success);
    } else {
        const long error = registry().deleteValue(RegHive::LocalMachine, kKey, kValue);
        fuzz::require(error == win32::Success || error == win32::FileNotFound);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::onSimulatedMachine().setElevated(true);
    const uint8_t choice = fuzz::takeChoice(data, size);
    setFrequency(choice & 1);
    const qint64 valueBefore = frequency();
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString path = restoreFrequencyJournalPath();
    {
        QFile file(path);
        fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    if (choice & 2) {
        const bool recorded = QJsonDocument::fromJson(bytes).object().contains(QStringLiteral("existed"));
        fuzz::require(overrideRestoreFrequency(QStringLiteral("job")));
        fuzz::require(frequency() == 0);
        fuzz::require(revertRestoreFrequencyJournal(QStringLiteral("job")) && !QFile::exists(path));
        fuzz::require(frequency() >= -1 && (recorded || frequency() == valueBefore));
        return 0;
    }
    fuzz::require(revertRestoreFrequencyJournal(QString()) && !QFile::exists(path));
    fuzz::require(frequency() >= -1);
    fuzz::require(revertRestoreFrequencyJournal(QString()));
    return 0;
}
