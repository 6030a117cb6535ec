// libFuzzer target: the snapshot store file and its journal. The first byte chooses what the rest
// is: the store file as it lies on disk, or the JSON inside it (protected here for the simulated
// user, so that the reader gets past the protection), and the same two for the journal's lines.
// A record that reads must survive being written and read again unchanged.

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMachine.h"
#include "playbook/SnapshotStoreFile.h"

#include <QJsonDocument>

namespace {

void requireStable(const SnapshotStoreFile::Records &records)
{
    for (const PlaybookSnapshot &snapshot : records) {
        const QJsonObject written = SnapshotStoreFile::snapshotToJson(snapshot);
        fuzz::require(SnapshotStoreFile::snapshotToJson(SnapshotStoreFile::snapshotFromJson(written)) == written);
    }
}

QByteArray protectedText(const QByteArray &plain)
{
    QByteArray text;
    fuzz::require(SnapshotStoreFile::protectText(plain, &text));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::onSimulatedMachine();
    const uint8_t choice = fuzz::takeChoice(data, size);
    const QByteArray input = fuzz::bytes(data, size);
    SnapshotStoreFile::Records records;
    switch (choice % 4) {
    case 0:
    case 1: {
        bool partly = false;
        const bool read = SnapshotStoreFile::decodeStore(choice % 4 == 0 ? protectedText(input) : input, &records, &partly);
        fuzz::require(read || records.isEmpty());
        break;
    }
    default: {
        QByteArray lines = input;
        if (choice % 4 == 2) {
            lines.clear();
            const QList<QByteArray> plain = input.split('\n');
            for (qsizetype i = 0; i < plain.size(); ++i)
                lines += protectedText(plain.at(i)) + (i + 1 < plain.size() ? "\n" : "");
        }
        qsizetype count = 0;
        qsizetype damaged = 0;
        SnapshotStoreFile::applyJournalLines(lines, &records, &count, &damaged);
        fuzz::require(count == lines.count('\n') && damaged <= count && records.size() <= count);
        break;
    }
    }
    requireStable(records);
    return 0;
}
