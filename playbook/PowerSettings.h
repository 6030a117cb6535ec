#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

struct PlaybookAction;
struct PlaybookTweak;

// The power management functions the engine calls, each empty when the library or the function
// is missing. Every call stands for one with a null root power key; the results are Win32 codes.
struct PowerApi
{
    std::function<quint32(QUuid *scheme)> getActiveScheme;
    std::function<quint32(const QUuid &scheme)> setActiveScheme;
    std::function<quint32(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value)> readAcValueIndex;
    std::function<quint32(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value)> writeAcValueIndex;

    // All four functions are there.
    bool isComplete() const;
};

// The power functions of the machine. A missing library leaves every entry empty; that is not an
// error here. The table is read from the machine at each call, so that it always describes the
// machine installed now.
PowerApi loadPowerApi();

// Whether the trimmed text reads as a GUID, with or without braces, other than the null GUID.
bool parsePowerGuid(const QString &text, QUuid *guid);
// The active scheme; false when a power function is missing or the active scheme cannot be read.
bool activePowerPlanGuid(QUuid *scheme);
// A plan's text form: lower-case hexadecimal in 8-4-4-4-12 groups, no braces.
QString powerPlanText(const QUuid &plan);

// The key that holds an action's previous state under the current power plan: the per-plan key
// of the active plan for a PowerSetting action, the action's own key for any other. Throws
// "Cannot read the active power plan" when a PowerSetting action meets no readable active plan.
QString activePlanSnapshotKey(const PlaybookAction &action);
// The keys of all the tweak's actions as activePlanSnapshotKey gives them, in action order,
// without empty keys and repeats. Throws as activePlanSnapshotKey does.
QStringList powerSnapshotKeys(const PlaybookTweak &tweak);
