#pragma once

#include "playbook/PlaybookAction.h"

#include <QList>
#include <QString>

// The category of a tweak: the value of `PlaybookTweak::category`.
namespace PlaybookCategory {
enum : qint32 {
    Privacy = 0,
    Performance = 1,
    Explorer = 2,
    Taskbar = 3,
    Interface = 4,
    System = 5,
    Services = 6,
    ScheduledTasks = 7,
    Network = 8,
    Debloat = 9,
    Security = 10,
    Qol = 11,
    Scripts = 12,
    Misc = 13,
};
} // namespace PlaybookCategory

// How far-reaching a tweak is: the value of `PlaybookTweak::risk`.
namespace PlaybookRisk {
enum : qint32 {
    Safe = 0,
    Optional = 1,
    Moderate = 2,
    High = 3,
};
} // namespace PlaybookRisk

// The state of one action, or of one tweak, as the status probe finds it.
namespace TweakStatus {
enum : qint32 {
    Default = 0, // as it was before the tweak
    Applied = 1, // the wanted state is in place
    Modified = 2, // neither the wanted state nor the one recorded before the change
    Unknown = 3, // cannot be read
};
} // namespace TweakStatus

// One tweak of the catalogue, as read from one tweak document.
struct PlaybookTweak
{
    QString id;
    QString title;
    QString description;
    qint32 category = PlaybookCategory::Misc;
    qint32 risk = PlaybookRisk::Safe;
    // The document's path below the catalogue root, forward slashes, ".yml" included.
    QString source;
    QList<PlaybookAction> actions;
    // The document's action items that were not built (unsupported tag, something this system
    // does not provide, refused by the builder); items for another Windows build or processor
    // do not count.
    qint32 unsupportedCount = 0;
};

// "privacy" … "scripts"; "misc" for 13 and any other number.
QString categoryName(int category);
// The label the catalogue shows: "Privacy" … "Scripts"; "Misc" for 13 and any other number.
QString categoryLabel(int category);
// "safe", "optional", "moderate", "high"; "safe" for any other number.
QString riskName(int risk);
// "default", "applied", "modified"; "unknown" for any other number.
QString tweakStatusName(int status);

// One status for a whole tweak from the statuses of its actions, in order: unknown without
// actions; applied when every action is; default when every action is; otherwise unknown when
// any action is, else modified (some applied and some not is modified).
int combineTweakStatus(const QList<int> &actionStatuses);
