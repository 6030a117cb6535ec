// libFuzzer target: the restore-point frequency journal, restore_frequency_journal.json, on a
// simulated machine whose frequency value is 1440, absent, or 0 as a job cut off left it (the
// first byte's two low bits). Whatever the file holds, the start-up revert settles it: the journal
// is gone (a damaged one kept aside), the value is a DWORD or absent, and a 0 beside a journal that
// could not be read is never left in force. A job that starts over such a file (the next bit) and
// ends puts back the value as it was unless the file recorded one of its own, and leaves no
// journal.

#include "features/restore/RestoreFrequencyJournal.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMachine.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"

#include <QFile>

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

void setFrequency(qint64 minutes)
{
    if (minutes >= 0) {
        registry().createKey(RegHive::LocalMachine, kKey, RegAccess::AllAccess);
        fuzz::require(registry().setValue(RegHive::LocalMachine, kKey, kValue, RegValue::fromDword(quint32(minutes))) == win32::Success);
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
    const qint64 minutesBefore[] = {1440, -1, 0, 0};
    setFrequency(minutesBefore[choice & 3]);
    const qint64 valueBefore = frequency();
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString path = restoreFrequencyJournalPath();
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    {
        QFile file(path);
        fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    if (choice & 4) {
        fuzz::require(overrideRestoreFrequency(QStringLiteral("job")));
        // Kept aside when it could not be read: then the value before it is the one of now, with
        // a 0 taken for the program's own.
        const bool recorded = !QFile::exists(aside);
        fuzz::require(frequency() == 0);
        fuzz::require(revertRestoreFrequencyJournal(QStringLiteral("job")) && !QFile::exists(path));
        fuzz::require(frequency() >= -1 && (recorded || frequency() == (valueBefore == 0 ? -1 : valueBefore)));
        return 0;
    }
    fuzz::require(revertRestoreFrequencyJournal(QString()) && !QFile::exists(path));
    fuzz::require(frequency() >= -1);
    fuzz::require(!QFile::exists(aside) || frequency() != 0);
    fuzz::require(revertRestoreFrequencyJournal(QString()));
    return 0;
}
