// libFuzzer target: the snapshot store file and its journal. The first byte chooses what the rest
// is: the store file as it lies on disk, or the JSON inside it (protected here for the simulated
// user, so that the reader gets past the protection); a journal of the older form whose lines are
// protected here, or a journal of the current form as it lies on disk. A record that reads must
// survive being written and read again unchanged, and a journal's records read again the same
// once written anew, without damage.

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

bool sameRecord(const SnapshotStoreFile::JournalRecord &a, const SnapshotStoreFile::JournalRecord &b)
{
    return a.key == b.key && a.hasSnapshot == b.hasSnapshot
        && (!a.hasSnapshot || SnapshotStoreFile::snapshotToJson(a.snapshot) == SnapshotStoreFile::snapshotToJson(b.snapshot));
}

// The journal's records written anew, by their numbers, read back the same and whole.
void requireRewrittenSame(const SnapshotStoreFile::JournalRecords &journal)
{
    QByteArray text;
    for (auto it = journal.records.cbegin(); it != journal.records.cend(); ++it) {
        fuzz::require(it.key() > 0 && !it->key.isEmpty());
        bool ok = false;
        text += SnapshotStoreFile::journalRecordLine(it.key(), it->key, it->hasSnapshot ? &it->snapshot : nullptr, &ok);
        fuzz::require(ok);
    }
    const SnapshotStoreFile::JournalRecords again = SnapshotStoreFile::readJournalRecords(text, 2);
    fuzz::require(again.damaged == 0 && !again.torn && !again.damagedAtEnd && again.records.size() == journal.records.size());
    for (auto it = journal.records.cbegin(); it != journal.records.cend(); ++it)
        fuzz::require(again.records.contains(it.key()) && sameRecord(again.records.value(it.key()), *it));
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
        const int version = choice % 4 == 2 ? 1 : 2;
        QByteArray text = input;
        if (version == 1) {
            text.clear();
            const QList<QByteArray> plain = input.split('\n');
            for (qsizetype i = 0; i < plain.size(); ++i)
                text += protectedText(plain.at(i)) + (i + 1 < plain.size() ? "\n" : "");
        }
        const SnapshotStoreFile::JournalRecords journal = SnapshotStoreFile::readJournalRecords(text, version);
        if (version == 1)
            fuzz::require(journal.records.size() + journal.damaged == text.count('\n'));
        else
            fuzz::require(journal.records.size() + journal.damaged <= text.count('@') + 1);
        requireRewrittenSame(journal);
        SnapshotStoreFile::applyJournalRecords(journal, &records);
        fuzz::require(records.size() <= journal.records.size());
        break;
    }
    }
    requireStable(records);
    return 0;
}
