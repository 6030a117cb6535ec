#include "features/quick/QuickController.h"

#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"
#include "playbook/PlaybookEngine.h"

#include <QDir>
#include <QFutureWatcher>

QuickController::QuickController(AppContext &context)
    : m_context(context)
{
}

QuickController::~QuickController()
{
    if (factsWatcher) {
        factsWatcher->disconnect();
        factsWatcher->waitForFinished();
    }
}

void ControllerDeleter::operator()(QuickController *controller) const
{
    delete controller;
}

QString QuickController::statePath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("quick_optimization.json"));
}

bool QuickController::currentSchema(const QJsonObject &state)
{
    return state.value(QStringLiteral("schemaVersion")).toInteger(0) == kSchemaVersion;
}

QuickKeyMap QuickController::keyMap(const QString &name) const
{
    if (!currentSchema(state))
        return {};
    return keyMapFromJson(state.value(name));
}

const PlaybookTweak *QuickController::tweakFor(const QString &id) const
{
    if (isAdvancedItemId(id)) {
        const int index = quickStepIndex(id);
        const QList<PlaybookTweak> &steps = advancedStepTweaks();
        return index >= 0 && index < steps.size() ? &steps.at(index) : nullptr;
    }
    return m_context.facade().playbookLoaded() ? m_context.engine().findTweak(id) : nullptr;
}

bool QuickController::changeHasSnapshots(const QString &id) const
{
    const PlaybookTweak *tweak = tweakFor(id);
    return tweak && m_context.engine().snapshotCount(*tweak);
}

QuickKeyMap QuickController::snapshotKeysFor(const QStringList &ids) const
{
    QuickKeyMap map;
    for (const QString &id : ids) {
        const PlaybookTweak *tweak = tweakFor(id);
        if (!tweak)
            continue;
        const QStringList keys = m_context.engine().snapshotKeysOf(*tweak);
        if (!keys.isEmpty())
            map.insert(id, keys);
    }
    return map;
}

bool QuickController::keyHeld(const QString &key) const
{
    return !key.isEmpty() && m_context.engine().hasSnapshot(key);
}

QuickKeyMap QuickController::undoableKeys() const
{
    if (run.running || state.value(QStringLiteral("state")).toString().isEmpty())
        return {};
    const auto held = [this](const QString &key) { return keyHeld(key); };
    QuickKeyMap ledger;
    mergeQuickKeys(held, ledger, keyMap(QStringLiteral("earlierKeys")));
    mergeQuickKeys(held, ledger, keyMap(QStringLiteral("ownedKeys")));
    return ledger;
}

QuickController::ChangeCover QuickController::changeCover(const QString &id, const QuickKeyMap &cover) const
{
    ChangeCover found;
    const QStringList covered = cover.value(id);
    for (const QString &key : keyMap(QStringLiteral("changeKeys")).value(id)) {
        if (!keyHeld(key))
            continue;
        if (covered.contains(key))
            found.byQuickUndo = true;
        else
            found.byManualUndo = true;
    }
    return found;
}
