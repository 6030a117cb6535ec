// libFuzzer target: a display's refresh-rate journal (display-journal-DISPLAY<n>.json). A record
// that reads names a display the journal can be filed under, and a journal written of it reads
// back the same.

#include "features/windowstools/DisplayJournal.h"
#include "fuzz/FuzzInput.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir folder;
    DisplayJournal record;
    if (!parseJournal(fuzz::bytes(data, size), &record))
        return 0;
    fuzz::require(!journalFileName(record.device).isEmpty() && record.w > 0 && record.h > 0 && record.bpp > 0);
    const QString path = folder.filePath(journalFileName(record.device));
    DisplayJournal again;
    if (!writeJournal(path, record))
        return 0;
    StateFile keeper(path);
    fuzz::require(readJournal(keeper, &again) == StateFile::ReadStatus::Read);
    fuzz::require(again.device == record.device && again.monitor == record.monitor && again.w == record.w && again.h == record.h
                  && again.bpp == record.bpp && again.oldHz == record.oldHz && again.newHz == record.newHz
                  && again.pending == record.pending);
    return 0;
}
