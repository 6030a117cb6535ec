#pragma once

#include "features/booster/TunedProcess.h"
#include "platform/statefile/StateFileWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The process-tuning journal, game-priorities.json: every claim the tuner holds or is about to
// write, with the value found, the value set and the process's identity (id and creation time),
// so that the next start can give back what a run that ended without doing so left behind. A
// compact JSON array of records with the version field "v" (2); records without "v" (version 1)
// describe a priority claim only and are still read.

// One record that passed the format checks: a claim the tuner may have written, of a process
// that still has to be found running with the same creation time.
struct TuningJournalRecord
{
    quint32 pid = 0;
    // The creation time the record names; 0 when it names none.
    quint64 created = 0;
    // The claims, their values and their times (a time earlier than created is 0).
    TunedProcess claims;
};

struct TuningJournalContent
{
    QList<TuningJournalRecord> records;
    // The file is not a JSON array (cut short, damaged): only the whole records of its array
    // that still read are in records.
    bool damaged = false;
    // Records left out: not objects, without a pid, without a claim, or with a value the tuner
    // never writes (such a record holds nothing the tuner may give back).
    int skippedRecords = 0;
};

// The records of the journal's text, in file order.
TuningJournalContent parseTuningJournal(const QByteArray &text);
// The journal's text for the entries of the table that hold a claim.
QByteArray serialiseTuningJournal(const QHash<quint32, TunedProcess> &table);

// The journal file. It is read through its keeper (StateFile), never past it.
class ProcessTuningJournal
{
public:
    // No journal of claims grows that large: a larger file is refused unread.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    explicit ProcessTuningJournal(const QString &path);

    QString path() const { return m_path; }
    // Replaces the file atomically, creating its folder first; false, with the old file left as
    // it was, when it cannot be written (*outcome, when given, says why).
    bool write(const QByteArray &text, StateFileWriter::Outcome *outcome = nullptr) const;

private:
    QString m_path;
};
