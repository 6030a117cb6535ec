#pragma once

#include "features/quick/QuickPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one-click run as a stage machine: it applies nothing itself; each stage is a job of the
// optimization runs or of the restore points, and each stage's end gives the next step. These
// functions hold the rules; Backend carries the steps out.

enum class QuickStage : qint32 { Idle = 0, Preflight = 1, Catalogue = 2, Advanced = 3 };

// Why a run ended.
enum class QuickFinishReason : qint32 {
    Done, // every stage ran and every planned item was applied
    Partial, // every stage ran and some, not all, planned items were applied
    Failed, // every stage ran and nothing was applied
    Cancelled, // the user cancelled
    PointFailed, // the restore point or soft restore file was not made
    Refused, // a stage's job refused to start
    Busy, // another system change began while the protection was being made
};

enum class QuickStepKind { None, HardRestorePoint, SoftRestorePoint, Catalogue, Advanced, Finish };

// What the run does next.
struct QuickStep
{
    QuickStepKind kind = QuickStepKind::None;
    QStringList catalogueIds; // Catalogue
    QList<qint32> stepIndices; // Advanced
};

// The run in progress, or the last one. Cleared by each start.
struct QuickRunState
{
    QuickOptimizationPlan plan; // as confirmed
    QStringList planned; // quickPlanRunIds(plan)
    QStringList applied;
    QStringList failed;
    QStringList notReached; // filled at the finish
    QuickStage stage = QuickStage::Idle;
    QuickFinishReason finishReason = QuickFinishReason::Done;
    bool running = false;
    bool cancelRequested = false;
    // A cancel came while a catalogue step was working: the stage shows as finishing until that
    // step's result is in.
    bool finishing = false;
    // The run entered a stage that changes the system.
    bool changesStarted = false;
};

// Clears the record, takes the plan (toRun above 0) and gives the first step: the protection,
// else the catalogue stage, else the advanced stage.
QuickStep beginQuickRun(QuickRunState &run, const QuickOptimizationPlan &plan);
// Ends a running run with the reason: lists settled in plan order (an id that failed counts as
// failed, planned ids neither applied nor failed are not reached). The Finish step; None when
// the run is not running.
QuickStep finishQuickRun(QuickRunState &run, QuickFinishReason reason);
// The protection step ended; otherChange: another system change runs now.
QuickStep quickPreflightEnded(QuickRunState &run, bool success, bool otherChange);
// The catalogue or the advanced stage ended; failedIds and doneIds: what its job reported.
QuickStep quickCatalogueEnded(QuickRunState &run, bool cancelled, const QStringList &failedIds, const QStringList &doneIds);
QuickStep quickAdvancedEnded(QuickRunState &run, bool cancelled, const QStringList &failedIds, const QStringList &doneIds);
// A stage's job did not start: the run ends as refused.
QuickStep quickStageRefused(QuickRunState &run);
// The outcome of a run whose stages all ran: done when every planned item was applied, else
// partial when something was, else failed.
QuickFinishReason quickOutcome(const QuickRunState &run);

// "idle", "preflight", "catalogue", "advanced".
QString quickStageName(QuickStage stage);
// "done", "partial", "failed", "cancelled", "point_failed", "refused", "busy".
QString quickFinishReasonName(QuickFinishReason reason);
