#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which catalogue tweaks count as applied: every figure of applied tweaks (the count, the
// finished cards, "fully optimized") is this list, so that after a restore, an undo of any scope
// or a run cut off mid-tweak they say what the machine and the records hold, not what the last
// run's bookkeeping reached. Pure: the glue gathers the facts after each status probe.

// One catalogue tweak as the machine and the records show it.
struct AppliedTweakFacts
{
    QString id;
    // The status probe's word: "applied", "default", "modified" or "unknown".
    QString status;
    // Every action has a stored snapshot: the engine changed each of its targets and nothing has
    // taken that back.
    bool recorded = false;
    // The runs' own records list it as applied (the run's list, the journal).
    bool listed = false;
};

// The tweaks that count as applied: those whose changes are in place and on record. In place:
// the machine says "applied", or cannot tell ("unknown") while every action is on record. On
// record: every action has a snapshot, or the runs list it (its snapshots lost with a damaged
// store; the machine then has to say "applied"). The ids of `previous` that still count come
// first in their order, then the others in catalogue order.
QStringList appliedTweakIds(const QStringList &previous, const QList<AppliedTweakFacts> &catalogue);
