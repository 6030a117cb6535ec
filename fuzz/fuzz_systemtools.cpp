// libFuzzer target: the system tools' script answers (disk health, system information, system
// repair) and the StartupApproved bytes of the startup list.

#include "features/systools/DiskHealth.h"
#include "features/systools/StartupItems.h"
#include "features/systools/SystemInfoRows.h"
#include "features/systools/SystemRepair.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t choice = fuzz::takeChoice(data, size);
    const QString output = fuzz::text(data, size);
    switch (choice % 4) {
    case 0:
        parseDiskHealthOutput(output, choice & 0x80);
        break;
    case 1:
        parseSystemInfoOutput(output);
        break;
    case 2:
        fuzz::require(!parseSystemRepairOutput(output, output.left(400)).isEmpty());
        break;
    default:
        startupApprovedEnabled(fuzz::bytes(data, size));
        break;
    }
    return 0;
}
