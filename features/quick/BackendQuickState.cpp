// The one-click state record: its file, and the ownership ledger of the changes the one-click
// runs created, which "Undo this optimization" takes back and nothing else.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/core/BusyRegistry.h"
#include "features/core/JsonFile.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/quick/QuickController.h"
#include "features/quick/QuickTime.h"
#include "playbook/PlaybookEngine.h"

#include <QJsonArray>
#include <QJsonDocument>

void Backend::attachQuick()
{
    m_quick.reset(new QuickController(*m_context));
    m_quick->stateFile.setPath(QuickController::statePath());
    m_quick->stateFile.setReporter(stateFileReporter());
    // The one-click run changes the system through the other features' jobs, which hold their
    // own gates; the run itself holds the quit and the start-up settling between its stages.
    busyRegistry().add(QStringLiteral("quick"), BusyGate::SystemChange | BusyGate::StartupSettling | BusyGate::OtherServices,
                       [this] { return m_quick->run.running; });
    m_context->addRecoveryStep([this] {
        recoverInterruptedQuickOptimization();
        rebuildQuickResult();
        refreshUndoState();
        emit quickOptimizationChanged();
        rebuildQuickPlan();
    });
}

void Backend::loadQuickState()
{
    // A file that cannot be read is kept aside (and the user told) by its keeper.
    // Every save stamps updatedAt, whatever the run reached.
    static const StateFile::JsonMembers members{{QStringLiteral("updatedAt"), QJsonValue::String},
                                                {QStringLiteral("schemaVersion"), QJsonValue::Double},
                                                {QStringLiteral("state"), QJsonValue::String},
                                                {QStringLiteral("stage"), QJsonValue::String},
                                                {QStringLiteral("planned"), QJsonValue::Array},
                                                {QStringLiteral("applied"), QJsonValue::Array}};
    QJsonDocument document;
    if (m_quick->stateFile.readJson(StateFile::JsonShape::Object, &document, members) == StateFile::ReadStatus::Read)
        m_quick->state = document.object();
    pruneQuickKeys();

    connect(this, &Backend::optimizationStep, this, [this](int index, const QString &status) {
        if (!m_quick->run.running || m_quick->run.stage != QuickStage::Catalogue)
            return;
        quickItemProgress(index >= 0 && index < m_quick->stageIds.size() ? m_quick->stageIds.at(index) : QString(), status);
    });
    connect(this, &Backend::advancedOptStep, this, [this](int index, const QString &status) {
        if (!m_quick->run.running || m_quick->run.stage != QuickStage::Advanced)
            return;
        quickItemProgress(index >= 0 && index < kAdvancedStepCount ? advancedStepId(index) : QString(), status);
    });
    connect(this, &Backend::playbookChanged, this, &Backend::onQuickCatalogueChanged);

    rebuildQuickResult();
    m_quick->planMap = {
        {QStringLiteral("ready"), false},
        {QStringLiteral("checking"), true},
        {QStringLiteral("toRun"), 0},
        {QStringLiteral("groups"), QVariantList()},
    };
}

bool Backend::quickRecordRunning() const
{
    return m_quick->state.value(QStringLiteral("state")).toString() == QLatin1String("running");
}

void Backend::saveQuickState(std::function<void(const StateFileWriter::Outcome &saved)> saved)
{
    m_quick->state.insert(QStringLiteral("updatedAt"), quickLocalTimeText());
    const std::function<void()> onDisk = m_quick->stateSaved;
    m_quick->stateFile.saveJson(QJsonDocument(m_quick->state), StateFile::Save::Change, QJsonDocument::Indented,
                                [this, onDisk, saved](const StateFileWriter::Outcome &outcome) {
                                    if (outcome.ok && onDisk)
                                        onDisk();
                                    if (saved)
                                        QMetaObject::invokeMethod(this, [saved, outcome] { saved(outcome); }, Qt::QueuedConnection);
                                });
}

void Backend::updateQuickOwnership()
{
    // The keys of catalogue tweaks can only be told with the catalogue: until it has loaded the
    // ledger stays incomplete rather than lose them (completed when the catalogue arrives).
    if (QuickController::currentSchema(m_quick->state) && playbookLoaded()) {
        if (!m_quick->state.contains(QStringLiteral("ownedKeys"))) {
            const QStringList planned = jsonStringList(m_quick->state.value(QStringLiteral("planned")));
            const QuickKeyMap now = m_quick->snapshotKeysFor(planned);
            const QuickKeyMap before = m_quick->keyMap(QStringLiteral("keysBefore"));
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
            m_quick->state.insert(QStringLiteral("ownedKeys"), keyMapToJson(owned));
            m_quick->state.insert(QStringLiteral("ownedIds"), QJsonArray::fromStringList(keyMapIds(owned)));
            appendAuditLog(QStringLiteral("quick-optimization"), QStringLiteral("owned=[%1]").arg(keyMapIds(owned).join(QLatin1Char(','))));
        }
        if (!m_quick->state.contains(QStringLiteral("changeKeys"))) {
            QStringList ids = jsonStringList(m_quick->state.value(QStringLiteral("applied")))
                + jsonStringList(m_quick->state.value(QStringLiteral("active")));
            const QString current = m_quick->state.value(QStringLiteral("current")).toString();
            if (!current.isEmpty())
                ids.append(current);
            QuickKeyMap changes;
            for (const QString &id : std::as_const(ids)) {
                const PlaybookTweak *tweak = m_quick->tweakFor(id);
                if (!tweak)
                    continue;
                QStringList keys = tweakChangeKeys(*tweak);
                keys.removeIf([this](const QString &key) { return !m_quick->keyHeld(key); });
                if (!keys.isEmpty())
                    changes.insert(id, keys);
            }
            m_quick->state.insert(QStringLiteral("changeKeys"), keyMapToJson(changes));
        }
    }
    saveQuickState();
}

void Backend::pruneQuickKeys()
{
    // The ledger is trimmed to match the snapshot store only when the store read whole: records
    // lost with a damaged file do not make the changes any less the one-click run's.
    if (!QuickController::currentSchema(m_quick->state) || engine().snapshotStoreDamaged())
        return;
    bool changed = false;
    for (const QString &field : {QStringLiteral("earlierKeys"), QStringLiteral("ownedKeys")}) {
        if (!m_quick->state.contains(field))
            continue;
        const QuickKeyMap stored = m_quick->keyMap(field);
        QuickKeyMap kept;
        bool dropped = false;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            QStringList keys;
            for (const QString &key : it.value()) {
                if (!m_quick->keyHeld(key)) {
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
            m_quick->state.insert(field, keyMapToJson(kept));
            changed = true;
        }
    }
    if (changed)
        saveQuickState();
}
