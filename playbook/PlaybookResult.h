#pragma once

#include "playbook/ActionOutcome.h"

#include <QList>
#include <QString>

#include <functional>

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
    // One record per failure, in the order they happened.
    QList<ActionOutcome> errors;

    bool isClean() const { return errors.isEmpty(); }
};
