#include "playbook/PlaybookTweak.h"

#include <algorithm>
#include <iterator>

namespace {

struct CategoryNames
{
    const char *name;
    const char *label;
};

const CategoryNames &categoryNames(int category)
{
    static const CategoryNames table[] = {
        {"privacy", "Privacy"},
        {"performance", "Performance"},
        {"explorer", "Explorer"},
        {"taskbar", "Taskbar"},
        {"interface", "Interface"},
        {"system", "System"},
        {"services", "Services"},
        {"scheduledtasks", "Scheduled Tasks"},
        {"network", "Network"},
        {"debloat", "Debloat"},
        {"security", "Security"},
        {"qol", "Quality of Life"},
        {"scripts", "Scripts"},
        {"misc", "Misc"},
    };
    if (category < 0 || category >= int(std::size(table)))
        return table[PlaybookCategory::Misc];
    return table[category];
}

} // namespace

QString categoryName(int category)
{
    return QLatin1String(categoryNames(category).name);
}

QString categoryLabel(int category)
{
    return QLatin1String(categoryNames(category).label);
}

QString riskName(int risk)
{
    switch (risk) {
    case PlaybookRisk::Optional:
        return QStringLiteral("optional");
    case PlaybookRisk::Moderate:
        return QStringLiteral("moderate");
    case PlaybookRisk::High:
        return QStringLiteral("high");
    default:
        return QStringLiteral("safe");
    }
}

QString tweakStatusName(int status)
{
    switch (status) {
    case TweakStatus::Default:
        return QStringLiteral("default");
    case TweakStatus::Applied:
        return QStringLiteral("applied");
    case TweakStatus::Modified:
        return QStringLiteral("modified");
    default:
        return QStringLiteral("unknown");
    }
}

int combineTweakStatus(const QList<int> &actionStatuses)
{
    if (actionStatuses.isEmpty())
        return TweakStatus::Unknown;
    const auto all = [&](int status) {
        return std::all_of(actionStatuses.cbegin(), actionStatuses.cend(), [status](int s) { return s == status; });
    };
    if (all(TweakStatus::Applied))
        return TweakStatus::Applied;
    if (all(TweakStatus::Default))
        return TweakStatus::Default;
    // An action status outside the four known ones cannot be read either.
    const bool anyUnknown = std::any_of(actionStatuses.cbegin(), actionStatuses.cend(), [](int s) {
        return s != TweakStatus::Default && s != TweakStatus::Applied && s != TweakStatus::Modified;
    });
    return anyUnknown ? TweakStatus::Unknown : TweakStatus::Modified;
}
