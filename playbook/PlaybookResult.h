#pragma once

#include "playbook/ActionOutcome.h"
#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookSnapshot.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// Called with a progress message ("Applying: …", "Reverting: …", "Restoring: …") on the thread
// that does the work; may be empty.
using PlaybookProgress = std::function<void(const QString &message)>;

// The outcome of applying, reverting or restoring the actions of one tweak.
struct PlaybookResult
{
    QString tweakId;
    // Applying: actions applied (failures forgiven by ignoreErrors included), less those rolled
    // back. Reverting and restoring: actions put back.
    qint32 okCount = 0;
    // Applying: how many of the applied actions had their snapshot created by this call, less
    // those rolled back. Unused elsewhere.
    qint32 newCount = 0;
    // Reverting: how many of the actions put back actually changed their target; the others
    // found it holding the recorded state already. Unused elsewhere.
    qint32 changedCount = 0;
    // Reverting: actions whose service or scheduled task no longer exists, so that nothing was
    // left to put back; their records are gone and they are not in okCount. Unused elsewhere.
    qint32 goneCount = 0;
    // Reverting: the changes put back that had created registry keys on the way, with their
    // records, for PlaybookEngine::settleCreatedKeys once every change of the undo is back (a key
    // that held another change when this one went may be empty by then). Unused elsewhere.
    QList<std::pair<PlaybookAction, PlaybookSnapshot>> createdKeys;
    // One record per failure, in the order they happened.
    QList<ActionOutcome> errors;
    // A record of the snapshot store could not be put on disk (diskFull: for want of room):
    // applying stopped before the change it was to protect, reverting after the change it took
    // back (whose record stays on disk, so that a later undo puts the same value back again).
    // Whatever comes after such a step in a run would change what no undo could take back, or
    // leave the store behind the machine, so a run stops here.
    bool recordNotSaved = false;
    bool diskFull = false;

    bool isClean() const { return errors.isEmpty(); }
};
