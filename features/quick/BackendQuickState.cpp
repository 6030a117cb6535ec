// The one-click state record: its file, and the ownership ledger of the changes the one-click
// runs created, which "Undo this optimization" takes back and nothing else.

#include "features/core/Backend.h"

#include "features/optimization/AdvancedSteps.h"
#include "features/quick/JsonStringList.h"
#include "features/quick/QuickTime.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int kSchemaVersion = 2;

bool currentSchema(const QJsonObject &state)
{
    return state.value(QStringLiteral("schemaVersion")).toInteger(0) == kSchemaVersion;
}

} // namespace

void Backend::loadQuickState()
{
    // A file that cannot be read is kept aside (and the user told) by its keeper.
    QJsonDocument document;
    if (m_quickStateFile.readJson(StateFile::JsonShape::Object, &document) == StateFile::ReadStatus::Read)
        m_quickState = document.object();
    pruneQuickKeys();

    connect(this, &Backend::optimizationStep, this, [this](int index, const QString &status) {
        if (!m_quickRun.running || m_quickRun.stage != QuickStage::Catalogue)
            return;
        quickItemProgress(index >= 0 && index < m_quickStageIds.size() ? m_quickStageIds.at(index) : QString(), status);
    });
    connect(this, &Backend::advancedOptStep, this, [this](int index, const QString &status) {
        if (!m_quickRun.running || m_quickRun.stage != QuickStage::Advanced)
            return;
        quickItemProgress(index >= 0 && index < kAdvancedStepCount ? advancedStepId(index) : QString(), status);
    });
    connect(this, &Backend::playbookChanged, this, &Backend::onQuickCatalogueChanged);

    rebuildQuickResult();
    m_quickPlanMap = {
        {QStringLiteral("ready"), false},
        {QStringLiteral("checking"), true},
        {QStringLiteral("toRun"), 0},
        {QStringLiteral("groups"), QVariantList()},
    };
}

bool Backend::saveQuickState()
{
    m_quickState.insert(QStringLiteral("updatedAt"), quickLocalTimeText());
    const bool saved = m_quickStateFile.saveJson(QJsonDocument(m_quickState));
    if (m_quickStateSaved)
        m_quickStateSaved();
    return saved;
}

QuickKeyMap Backend::quickKeyMap(const QString &name) const
{
    if (!currentSchema(m_quickState))
        return {};
    return keyMapFromJson(m_quickState.value(name));
}

const PlaybookTweak *Backend::quickTweakFor(const QString &id) const
{
    if (isAdvancedItemId(id)) {
        const int index = quickStepIndex(id);
        const QList<PlaybookTweak> &steps = advancedStepTweaks();
        return index >= 0 && index < steps.size() ? &steps.at(index) : nullptr;
    }
    return m_playbookLoaded ? m_engine.findTweak(id) : nullptr;
}

bool Backend::changeHasSnapshots(const QString &id) const
{
    const PlaybookTweak *tweak = quickTweakFor(id);
    return tweak && m_engine.snapshotCount(*tweak);
}

QuickKeyMap Backend::quickSnapshotKeysFor(const QStringList &ids) const
{
    QuickKeyMap map;
    for (const QString &id : ids) {
        const PlaybookTweak *tweak = quickTweakFor(id);
        if (!tweak)
            continue;
        const QStringList keys = m_engine.snapshotKeysOf(*tweak);
        if (!keys.isEmpty())
            map.insert(id, keys);
    }
    return map;
}

bool Backend::quickKeyHeld(const QString &key) const
{
    return !key.isEmpty() && m_engine.hasSnapshot(key);
}

QuickKeyMap Backend::quickUndoableKeys() const
{
    if (m_quickRun.running || m_quickState.value(QStringLiteral("state")).toString().isEmpty())
        return {};
    const auto held = [this](const QString &key) { return quickKeyHeld(key); };
    QuickKeyMap ledger;
    mergeQuickKeys(held, ledger, quickKeyMap(QStringLiteral("earlierKeys")));
    mergeQuickKeys(held, ledger, quickKeyMap(QStringLiteral("ownedKeys")));
    return ledger;
}

Backend::QuickChangeCover Backend::quickChangeCover(const QString &id, const QuickKeyMap &cover) const
{
    QuickChangeCover result;
    const QStringList covered = cover.value(id);
    for (const QString &key : quickKeyMap(QStringLiteral("changeKeys")).value(id)) {
        if (!quickKeyHeld(key))
            continue;
        if (covered.contains(key))
            result.byQuickUndo = true;
        else
            result.byManualUndo = true;
    }
    return result;
}

void Backend::updateQuickOwnership()
{
    // The keys of catalogue tweaks can only be told with the catalogue: until it has loaded the
    // ledger stays incomplete rather than lose them (completed when the catalogue arrives).
    if (currentSchema(m_quickState) && m_playbookLoaded) {
        if (!m_quickState.contains(QStringLiteral("ownedKeys"))) {
            const QStringList planned = jsonStringList(m_quickState.value(QStringLiteral("planned")));
            const QuickKeyMap now = quickSnapshotKeysFor(planned);
            const QuickKeyMap before = quickKeyMap(QStringLiteral("keysBefore"));
            QuickKeyMap owned;
            for (const QString &id : planned) {
                QStringList keys;
                for (const QString &key : now.value(id)) {
                    if (!key.isEmpty() && !before.value(id).contains(key) && !keys.contains(key))
                        keys.append(key);
                }
                if (!keys.isEmpty())
                    owned.insert(id, keys);
            }
            m_quickState.insert(QStringLiteral("ownedKeys"), keyMapToJson(owned));
            m_quickState.insert(QStringLiteral("ownedIds"), QJsonArray::fromStringList(keyMapIds(owned)));
            appendAuditLog(QStringLiteral("quick-optimization"), QStringLiteral("owned=[%1]").arg(keyMapIds(owned).join(QLatin1Char(','))));
        }
        if (!m_quickState.contains(QStringLiteral("changeKeys"))) {
            QStringList ids = jsonStringList(m_quickState.value(QStringLiteral("applied")))
                + jsonStringList(m_quickState.value(QStringLiteral("active")));
            const QString current = m_quickState.value(QStringLiteral("current")).toString();
            if (!current.isEmpty())
                ids.append(current);
            QuickKeyMap changes;
            for (const QString &id : std::as_const(ids)) {
                const PlaybookTweak *tweak = quickTweakFor(id);
                if (!tweak)
                    continue;
                QStringList keys = tweakChangeKeys(*tweak);
                keys.removeIf([this](const QString &key) { return !quickKeyHeld(key); });
                if (!keys.isEmpty())
                    changes.insert(id, keys);
            }
            m_quickState.insert(QStringLiteral("changeKeys"), keyMapToJson(changes));
        }
    }
    saveQuickState();
}

void Backend::pruneQuickKeys()
{
    // The ledger is trimmed to match the snapshot store only when the store read whole: records
    // lost with a damaged file do not make the changes any less the one-click run's.
    if (!currentSchema(m_quickState) || m_engine.snapshotStoreDamaged())
        return;
    bool changed = false;
    for (const QString &field : {QStringLiteral("earlierKeys"), QStringLiteral("ownedKeys")}) {
        if (!m_quickState.contains(field))
            continue;
        const QuickKeyMap stored = quickKeyMap(field);
        QuickKeyMap kept;
        bool dropped = false;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            QStringList keys;
            for (const QString &key : it.value()) {
                if (!quickKeyHeld(key)) {
                    dropped = true;
                    continue;
                }
                if (!keys.contains(key))
                    keys.append(key);
            }
            if (!keys.isEmpty())
                kept.insert(it.key(), keys);
        }
        if (dropped) {
            m_quickState.insert(field, keyMapToJson(kept));
            changed = true;
        }
    }
    if (changed)
        saveQuickState();
}
