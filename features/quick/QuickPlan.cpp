#include "features/quick/QuickPlan.h"

#include "features/optimization/AdvancedSteps.h"

#include <QVariantList>

#include <algorithm>

const QuickPlanRow quickPlanTable[kQuickItemCount] = {
    {"performance.config-mmcss", "qopt.i.responsiveness", "qopt.i.responsiveness.d", QuickGroup::Gaming, false, QuickEffect::Restart},
    {"advanced.mmcss", "adv.s.mmcss", "adv.s.mmcss.t", QuickGroup::Gaming, false, QuickEffect::Restart},
    {"advanced.netthrottle", "adv.s.netthrottle", "adv.s.netthrottle.t", QuickGroup::Gaming, false, QuickEffect::Restart},
    {"advanced.usb", "adv.s.usb", "adv.s.usb.t", QuickGroup::Gaming, false, QuickEffect::Now},
    {"advanced.aspm", "adv.s.aspm", "adv.s.aspm.t", QuickGroup::Gaming, true, QuickEffect::Now},
    {"qol.disable-mouse-accel", "qopt.i.mouse", "qopt.i.mouse.d", QuickGroup::Gaming, true, QuickEffect::SignOut},
    {"qol.do-not-reduce-sounds", "qopt.i.ducking", "qopt.i.ducking.d", QuickGroup::Gaming, false, QuickEffect::Now},
    {"qol.taskbar.disable-news-and-interests", "qopt.i.widgets", "qopt.i.widgets.d", QuickGroup::Desktop, false, QuickEffect::SignOut},
    {"debloat.config-content-delivery", "qopt.i.contentDelivery", "qopt.i.contentDelivery.d", QuickGroup::Desktop, false,
     QuickEffect::Now},
    {"privacy.cloud.disable-suggest-ways-to-finish-setup", "qopt.i.finishSetup", "qopt.i.finishSetup.d", QuickGroup::Desktop, false,
     QuickEffect::Now},
};

namespace {

const QString kAdvancedPrefix = QStringLiteral("advanced.");

// The state of a row that qualifies to run: battery rows stay out on a machine with a battery.
QuickItemState runOrBattery(const QuickPlanRow &row, const QuickInputs &inputs)
{
    return row.skipOnBattery && inputs.battery ? QuickItemState::Battery : QuickItemState::Run;
}

QuickPlanItem catalogueItem(const QuickPlanRow &row, const QuickInputs &inputs)
{
    const QuickTweakFacts facts = inputs.catalogue.value(QString::fromLatin1(row.id));
    QuickPlanItem item;
    item.needsRestorePoint = facts.needsRestorePoint;
    item.originalsRecorded = facts.originalsRecorded;
    item.machineWide = facts.machineWide;
    item.manualRecord = facts.manualRecord;
    if (!inputs.catalogueLoaded || !facts.found || !facts.reversible || !facts.registryOnly)
        item.state = QuickItemState::Unavailable;
    else if (facts.status == QLatin1String("applied"))
        item.state = QuickItemState::Active;
    else
        item.state = runOrBattery(row, inputs);
    return item;
}

QuickPlanItem advancedItem(const QuickPlanRow &row, const QuickInputs &inputs)
{
    const QString id = QString::fromLatin1(row.id);
    const QuickStepFacts facts = inputs.steps.value(id.mid(kAdvancedPrefix.size()));
    QuickPlanItem item;
    item.advanced = true;
    item.stepIndex = quickStepIndex(id);
    item.machineWide = true;
    item.needsRestorePoint = true;
    item.originalsRecorded = facts.originalsRecorded;
    item.manualRecord = facts.manualRecord;
    if (!inputs.catalogueLoaded || !facts.applicable || !facts.lowRisk || item.stepIndex < 0)
        item.state = QuickItemState::Unavailable;
    else if (facts.allApplied)
        item.state = QuickItemState::Active;
    else
        item.state = runOrBattery(row, inputs);
    return item;
}

QVariantMap itemMap(const QuickPlanItem &item)
{
    return {
        {QStringLiteral("id"), item.id},
        {QStringLiteral("nameKey"), item.nameKey},
        {QStringLiteral("descKey"), item.descKey},
        {QStringLiteral("state"), quickItemStateName(item.state)},
        {QStringLiteral("effect"), quickEffectName(item.effect)},
        {QStringLiteral("machineWide"), item.machineWide},
        {QStringLiteral("advanced"), item.advanced},
        {QStringLiteral("manualRecord"), item.state == QuickItemState::Run && item.manualRecord},
    };
}

} // namespace

int quickPlanRowIndex(const QString &id)
{
    for (int row = 0; row < kQuickItemCount; ++row) {
        if (id == QLatin1String(quickPlanTable[row].id))
            return row;
    }
    return -1;
}

bool isAdvancedItemId(const QString &id)
{
    return id.startsWith(kAdvancedPrefix);
}

int quickStepIndex(const QString &id)
{
    if (!isAdvancedItemId(id))
        return -1;
    const QStringView step = QStringView(id).mid(kAdvancedPrefix.size());
    for (int index = 0; index < kAdvancedStepCount; ++index) {
        if (step == QLatin1String(advancedStepTable[index].id))
            return index;
    }
    return -1;
}

QStringList orderQuickItemIds(const QStringList &ids)
{
    QStringList ordered;
    QList<std::pair<int, QString>> steps;
    for (const QuickPlanRow &row : quickPlanTable) {
        const QString id = QString::fromLatin1(row.id);
        if (!ids.contains(id))
            continue;
        if (isAdvancedItemId(id))
            steps.append({quickStepIndex(id), id});
        else
            ordered.append(id);
    }
    std::stable_sort(steps.begin(), steps.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &step : std::as_const(steps))
        ordered.append(step.second);
    return ordered;
}

QuickOptimizationPlan buildQuickPlan(const QuickInputs &inputs)
{
    QuickOptimizationPlan plan;
    plan.ready = inputs.catalogueLoaded && inputs.statusesKnown;
    plan.catalogueLoaded = inputs.catalogueLoaded;
    plan.battery = inputs.battery;
    plan.restoreBeforeChanges = inputs.restoreBeforeChanges;
    for (const QuickPlanRow &row : quickPlanTable) {
        const bool advanced = isAdvancedItemId(QString::fromLatin1(row.id));
        QuickPlanItem item = advanced ? advancedItem(row, inputs) : catalogueItem(row, inputs);
        item.id = QString::fromLatin1(row.id);
        item.nameKey = QString::fromLatin1(row.nameKey);
        item.descKey = QString::fromLatin1(row.descKey);
        item.group = row.group;
        item.effect = row.effect;
        if (item.state == QuickItemState::Run && plan.ready) {
            if (advanced)
                plan.stepIndices.append(item.stepIndex);
            else
                plan.catalogueIds.append(item.id);
        }
        plan.items.append(item);
    }
    finalizeQuickPlan(plan);
    return plan;
}

void finalizeQuickPlan(QuickOptimizationPlan &plan)
{
    std::sort(plan.stepIndices.begin(), plan.stepIndices.end());
    plan.toRun = qint32(plan.catalogueIds.size() + plan.stepIndices.size());
    plan.active = 0;
    plan.skippedBattery = 0;
    plan.unavailable = 0;
    plan.manualRecords = 0;
    const QStringList runIds = quickPlanRunIds(plan);
    for (const QuickPlanItem &item : std::as_const(plan.items)) {
        switch (item.state) {
        case QuickItemState::Active:
            ++plan.active;
            break;
        case QuickItemState::Battery:
            ++plan.skippedBattery;
            break;
        case QuickItemState::Unavailable:
            ++plan.unavailable;
            break;
        case QuickItemState::Run:
            if (item.manualRecord && runIds.contains(item.id))
                ++plan.manualRecords;
            break;
        }
    }

    // Values already recorded can be taken back by undo; only the others call for protection,
    // and a Windows restore point only for a change beyond the user's own registry values.
    plan.settingOff = false;
    plan.restorePoint = QuickRestorePoint::None;
    bool considered = false;
    for (const QuickPlanItem &item : std::as_const(plan.items)) {
        if (item.state != QuickItemState::Run || !runIds.contains(item.id) || item.originalsRecorded)
            continue;
        considered = true;
        if (item.needsRestorePoint) {
            plan.restorePoint = QuickRestorePoint::Hard;
            break;
        }
    }
    if (considered && plan.restorePoint != QuickRestorePoint::Hard) {
        if (plan.restoreBeforeChanges)
            plan.restorePoint = QuickRestorePoint::Soft;
        else
            plan.settingOff = true;
    }

    // One second per change, plus the protection's own time.
    static constexpr qint32 hardSeconds = 45;
    static constexpr qint32 softSeconds = 3;
    plan.estimateSec = 0;
    if (plan.toRun > 0) {
        plan.estimateSec = plan.toRun;
        if (plan.restorePoint == QuickRestorePoint::Hard)
            plan.estimateSec += hardSeconds;
        else if (plan.restorePoint == QuickRestorePoint::Soft)
            plan.estimateSec += softSeconds;
    }
}

QStringList quickPlanRunIds(const QuickOptimizationPlan &plan)
{
    QStringList ids = plan.catalogueIds;
    for (const qint32 index : plan.stepIndices) {
        if (index >= 0 && index < kAdvancedStepCount)
            ids.append(advancedStepId(index));
    }
    return ids;
}

QVariantMap quickPlanToVariantMap(const QuickOptimizationPlan &plan)
{
    QVariantList groups;
    for (const QuickGroup group : {QuickGroup::Gaming, QuickGroup::Desktop}) {
        QVariantList items;
        int toRun = 0;
        int active = 0;
        for (const QuickPlanItem &item : plan.items) {
            if (item.group != group)
                continue;
            toRun += item.state == QuickItemState::Run ? 1 : 0;
            active += item.state == QuickItemState::Active ? 1 : 0;
            items.append(itemMap(item));
        }
        groups.append(QVariantMap{
            {QStringLiteral("key"), quickGroupKey(group)},
            {QStringLiteral("titleKey"), QStringLiteral("qopt.g.") + quickGroupKey(group)},
            {QStringLiteral("toRun"), toRun},
            {QStringLiteral("active"), active},
            {QStringLiteral("items"), items},
        });
    }
    QString reason;
    if (plan.restorePoint == QuickRestorePoint::None)
        reason = plan.settingOff ? QStringLiteral("settingOff") : QStringLiteral("recorded");
    return {
        {QStringLiteral("ready"), plan.ready},
        {QStringLiteral("catalogueUnavailable"), !plan.catalogueLoaded},
        {QStringLiteral("toRun"), plan.toRun},
        {QStringLiteral("active"), plan.active},
        {QStringLiteral("skippedBattery"), plan.skippedBattery},
        {QStringLiteral("unavailable"), plan.unavailable},
        {QStringLiteral("manualRecords"), plan.manualRecords},
        {QStringLiteral("battery"), plan.battery},
        {QStringLiteral("restorePoint"), quickRestorePointName(plan.restorePoint)},
        {QStringLiteral("restorePointReason"), reason},
        {QStringLiteral("estimateSec"), plan.estimateSec},
        {QStringLiteral("runIds"), quickPlanRunIds(plan)},
        {QStringLiteral("groups"), groups},
    };
}

QuickOptimizationPlan narrowQuickPlan(const QuickOptimizationPlan &plan, const QStringList &confirmedIds)
{
    QuickOptimizationPlan narrowed = plan;
    narrowed.items.removeIf(
        [&](const QuickPlanItem &item) { return item.state == QuickItemState::Run && !confirmedIds.contains(item.id); });
    narrowed.catalogueIds.removeIf([&](const QString &id) { return !confirmedIds.contains(id); });
    narrowed.stepIndices.removeIf([&](qint32 index) {
        return index < 0 || index >= kAdvancedStepCount || !confirmedIds.contains(advancedStepId(index));
    });
    finalizeQuickPlan(narrowed);
    return narrowed;
}

QString quickItemStateName(QuickItemState state)
{
    switch (state) {
    case QuickItemState::Run:
        return QStringLiteral("run");
    case QuickItemState::Active:
        return QStringLiteral("active");
    case QuickItemState::Battery:
        return QStringLiteral("battery");
    case QuickItemState::Unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

QString quickEffectName(QuickEffect effect)
{
    switch (effect) {
    case QuickEffect::SignOut:
        return QStringLiteral("signOut");
    case QuickEffect::Restart:
        return QStringLiteral("restart");
    case QuickEffect::Now:
        break;
    }
    return QStringLiteral("now");
}

QString quickRestorePointName(QuickRestorePoint point)
{
    switch (point) {
    case QuickRestorePoint::Soft:
        return QStringLiteral("soft");
    case QuickRestorePoint::Hard:
        return QStringLiteral("hard");
    case QuickRestorePoint::None:
        break;
    }
    return QStringLiteral("none");
}

QString quickGroupKey(QuickGroup group)
{
    return group == QuickGroup::Gaming ? QStringLiteral("gaming") : QStringLiteral("desktop");
}
