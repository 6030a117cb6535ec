#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The one-click optimization's fixed set of ten changes and the plan that says, for this machine
// now, which of them would change something and what protection comes first. Pure functions: the
// facts of the machine come in as QuickInputs.

// The state of one row of a plan; the numbers are stored and compared.
enum class QuickItemState : qint32 { Run = 0, Active = 1, Battery = 2, Unavailable = 3 };
// The protection a run makes before its first change: nothing, a soft restore file (a copy of the
// settings) or a Windows restore point.
enum class QuickRestorePoint : qint32 { None = 0, Soft = 1, Hard = 2 };
// What an item needs to take full effect.
enum class QuickEffect : qint32 { Now = 0, SignOut = 1, Restart = 2 };
enum class QuickGroup : qint32 { Gaming = 0, Desktop = 1 };

// One row of the one-click set. An id beginning with "advanced." names a built-in advanced step
// (the text after the prefix is its id in the advanced step table); any other id a catalogue
// tweak. The keys name texts of the UI text catalogue.
struct QuickPlanRow
{
    const char *id;
    const char *nameKey;
    const char *descKey;
    QuickGroup group;
    bool skipOnBattery;
    QuickEffect effect;
};

inline constexpr int kQuickItemCount = 10;
// The ten rows in their fixed order.
extern const QuickPlanRow quickPlanTable[kQuickItemCount];

// The row of an item id in quickPlanTable; -1 for an id that is not a one-click item.
int quickPlanRowIndex(const QString &id);
// Whether the id names an advanced step ("advanced." followed by the step id, case-sensitive).
bool isAdvancedItemId(const QString &id);
// The position in the advanced step table of "advanced.<step id>"; -1 for any other id and for a
// step id the table lacks.
int quickStepIndex(const QString &id);
// The one-click ids in the order the run applies them: the catalogue items in table order, then
// the advanced steps in advanced-step-table order. Ids that are not one-click items are dropped.
QStringList orderQuickItemIds(const QStringList &ids);

// What a plan needs to know of one catalogue row's tweak. All false and empty when the catalogue
// is not loaded or lacks the tweak.
struct QuickTweakFacts
{
    bool found = false;
    bool reversible = false;
    // At least one action, and every action sets a registry value.
    bool registryOnly = false;
    // The tweak needs a restore point, or cannot be taken back.
    bool needsRestorePoint = false;
    // Every action's previous value is in the snapshot store already.
    bool originalsRecorded = false;
    // Some action is not a registry value of the current user.
    bool machineWide = false;
    // A manual optimization recorded a previous value the one-click undo does not own.
    bool manualRecord = false;
    // The last status probe's word; empty when none is stored.
    QString status;
};

// What a plan needs to know of one advanced row's step.
struct QuickStepFacts
{
    bool applicable = false;
    bool lowRisk = false;
    // Every action of the step is in its wanted state now.
    bool allApplied = false;
    bool originalsRecorded = false;
    bool manualRecord = false;
};

struct QuickInputs
{
    // By full tweak id, one per catalogue row.
    QHash<QString, QuickTweakFacts> catalogue;
    // By step id without the "advanced." prefix, one per advanced row.
    QHash<QString, QuickStepFacts> steps;
    bool catalogueLoaded = false;
    // The catalogue is loaded and every found catalogue row has a status.
    bool statusesKnown = false;
    // The machine has a system battery.
    bool battery = false;
    bool restoreBeforeChanges = true;
};

struct QuickPlanItem
{
    QString id;
    QString nameKey;
    QString descKey;
    QuickGroup group = QuickGroup::Gaming;
    QuickEffect effect = QuickEffect::Now;
    bool advanced = false;
    // The step's position in the advanced step table; -1 for catalogue rows.
    qint32 stepIndex = -1;
    bool machineWide = false;
    bool needsRestorePoint = false;
    bool originalsRecorded = false;
    bool manualRecord = false;
    QuickItemState state = QuickItemState::Unavailable;
};

// A plan: its rows, what to run and the counts. Copied by the run, which narrows it to what the
// user confirmed.
struct QuickOptimizationPlan
{
    QList<QuickPlanItem> items;
    // The catalogue ids to run, table order.
    QStringList catalogueIds;
    // The advanced step positions to run, ascending after finalizeQuickPlan.
    QList<qint32> stepIndices;
    qint32 toRun = 0;
    qint32 active = 0;
    qint32 skippedBattery = 0;
    qint32 unavailable = 0;
    qint32 manualRecords = 0;
    QuickRestorePoint restorePoint = QuickRestorePoint::None;
    // No protection only because the setting restoreBeforeChanges is off.
    bool settingOff = false;
    // The catalogue is loaded and its statuses are known: the run lists are filled.
    bool ready = false;
    bool catalogueLoaded = false;
    bool battery = false;
    bool restoreBeforeChanges = false;
    qint32 estimateSec = 0;
};

// The plan of the facts: each row's state (unavailable, else active, else battery, else run; run
// rows enter the run lists only while the plan is ready), then finalizeQuickPlan.
QuickOptimizationPlan buildQuickPlan(const QuickInputs &inputs);
// Sorts the step positions, counts the rows, chooses the protection and estimates the time.
void finalizeQuickPlan(QuickOptimizationPlan &plan);
// The catalogue ids to run, then "advanced.<step id>" of each step position to run.
QStringList quickPlanRunIds(const QuickOptimizationPlan &plan);
// The plan as the interface reads it, without "checking", "needsAdmin" and "otherUser", and with
// "catalogueUnavailable" as the negation of catalogueLoaded.
QVariantMap quickPlanToVariantMap(const QuickOptimizationPlan &plan);
// A copy of the plan with only the run rows whose ids the user confirmed (exact comparison),
// every other row kept, finalised again.
QuickOptimizationPlan narrowQuickPlan(const QuickOptimizationPlan &plan, const QStringList &confirmedIds);

// "run", "active", "battery", "unavailable".
QString quickItemStateName(QuickItemState state);
// "now", "signOut", "restart"; "now" for any other value.
QString quickEffectName(QuickEffect effect);
// "none", "soft", "hard".
QString quickRestorePointName(QuickRestorePoint point);
// "gaming", "desktop".
QString quickGroupKey(QuickGroup group);
