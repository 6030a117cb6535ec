#pragma once

#include "features/quick/QuickKeyMap.h"
#include "features/quick/QuickPlan.h"
#include "playbook/PlaybookTweak.h"

#include <QHash>
#include <QString>

class PlaybookEngine;

// What the one-click plan reads of the machine itself: the advanced steps' registry values and
// power settings, the active power plan that keys a power setting's snapshot, the battery and the
// account the process runs under. Gathered on a worker; the plan is then built on the GUI thread
// from these facts and what the program holds in memory.

struct QuickFactsRequest
{
    // Outlives the gather: the facade waits for it before the engine goes.
    const PlaybookEngine *engine = nullptr;
    // The catalogue rows' tweaks, by id, as the catalogue holds them now.
    QHash<QString, PlaybookTweak> tweaks;
    // The keys the one-click undo owns; a previous value under another key is a manual record.
    QuickKeyMap owned;
    // Asked once per process: -1 to ask, else 0 or 1 from an earlier gather.
    int batteryState = -1;
    int otherUserState = -1;
};

struct QuickRecordFacts
{
    bool originalsRecorded = false;
    bool manualRecord = false;
};

struct QuickMachineFacts
{
    int batteryState = -1;
    int otherUserState = -1;
    // By step id without the "advanced." prefix, one per advanced row.
    QHash<QString, QuickStepFacts> steps;
    // By tweak id, one per catalogue row of the request.
    QHash<QString, QuickRecordFacts> recorded;
};

// Blocks on the machine: for a worker thread.
QuickMachineFacts gatherQuickMachineFacts(const QuickFactsRequest &request);
