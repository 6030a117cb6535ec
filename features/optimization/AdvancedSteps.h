#pragma once

#include "playbook/PlaybookAction.h"
#include "playbook/PlaybookTweak.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The built-in advanced steps: system settings that matter to games, kept as ordinary tweak
// records so that the engine applies, records and undoes them like catalogue tweaks. A step's
// position in advancedStepTable is its index everywhere (the records, the applicability flags,
// the page's list, the status map).

struct AdvancedStepDef
{
    const char *id; // the step's word; its record id is "advanced." followed by it
    const char *icon; // icon key of the page
    const char *risk; // "low" or "medium"
};

inline constexpr int kAdvancedStepCount = 11;
extern const AdvancedStepDef advancedStepTable[kAdvancedStepCount];

// "advanced." followed by the table id of the step at index ("advanced.hags").
QString advancedStepId(int index);

PlaybookAction registryDwordAction(const QString &path, const QString &valueName, quint32 value);
PlaybookAction registryStringAction(const QString &path, const QString &valueName, const QString &text);
PlaybookAction powerSettingAction(const QByteArray &subgroup, const QByteArray &setting, int acValue);
// The processor-subgroup action of setting, followed, on a processor with several efficiency
// classes whose active plan has it, by the same action for its efficiency-class-1 twin.
QList<PlaybookAction> processorPowerActions(const QByteArray &setting, const QByteArray &settingClass1, int acValue,
                                            bool efficiencyClasses);

// The eleven step records in table order. efficiencyClasses: the processor has cores of several
// efficiency classes (cpumin and epp then may carry their class-1 action).
QList<PlaybookTweak> buildAdvancedStepTweaks(bool efficiencyClasses);
// The shared list, built on first use for this machine and kept unchanged for the process's life.
const QList<PlaybookTweak> &advancedStepTweaks();

// Whether each step applies to this machine, asked now: only the NVMe step can be ruled out (the
// active plan lacks its settings, or no drive runs on the Windows NVMe driver).
QList<bool> queryAdvancedStepApplicability();
// The same flags, asked on first use and kept for the process's life; false outside 0..10.
bool advancedStepApplicable(int index);

// The indexes of steps, in the given order, that exist, apply (applicable(index)) and were not
// named before.
QList<int> advancedStepQueue(const QList<int> &steps, bool (*applicable)(int));
