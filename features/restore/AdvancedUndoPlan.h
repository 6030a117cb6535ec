#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// What "Undo advanced" takes back, decided from the records the snapshot store holds for the
// advanced steps' targets. Several of those targets are also changed by catalogue tweaks (the
// multimedia scheduler's values): a record there belongs to the run that made it, so that the
// advanced undo never takes back, nor is offered for, what a catalogue tweak changed.

struct AdvancedUndoInputs
{
    struct Change
    {
        // A stored snapshot key of one of the step's actions.
        QString key;
        // The id of the tweak whose application made the record; empty in records made before
        // it was kept.
        QString recordedFor;
        // An action of the loaded catalogue has this target (compared plan-free).
        bool catalogueHasTarget = false;
    };
    struct Step
    {
        QString id;
        // The step's stored records, in action order.
        QList<Change> changes;
    };
    // The advanced steps in table order.
    QList<Step> steps;
};

// One entry per step with a change to take back, the last step first: its id and the keys, the
// last action's first. A change is the advanced undo's when an advanced step's application
// recorded it, or when no catalogue action has its target (nothing else would take it back: a
// record of an earlier version, or of a tweak the catalogue no longer has). A record a catalogue
// tweak made, or an earlier version's record of a target the catalogue changes too, is left to
// the normal undo, which takes it back with that tweak.
QList<std::pair<QString, QStringList>> buildAdvancedUndoPlan(const AdvancedUndoInputs &inputs);
