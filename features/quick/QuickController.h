#pragma once

#include "features/quick/QuickKeyMap.h"
#include "features/quick/QuickMachineFacts.h"
#include "features/quick/QuickRun.h"
#include "platform/statefile/StateFile.h"

#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppContext;
struct PlaybookTweak;
template<typename T>
class QFutureWatcher;

// The one-click optimization's own state behind the facade: the plan, the run, the state record
// and its ownership ledger. Only the one-click code reads and changes it; the other features ask
// what the one-click runs own and where a run stands through the facade's private members that
// the quick folder defines (Backend.h).
class QuickController
{
public:
    explicit QuickController(AppContext &context);
    // Waits for a read of the machine's facts, whose result is dropped.
    ~QuickController();
    QuickController(const QuickController &) = delete;
    QuickController &operator=(const QuickController &) = delete;

    struct ChangeCover
    {
        bool byQuickUndo = false; // some are in the ledger: the one-click undo takes them back
        bool byManualUndo = false; // some are not: a manual optimization recorded them
    };

    static QString statePath();
    // Whether the record is of the layout this version writes (older ones carry no ledger).
    static bool currentSchema(const QJsonObject &state);
    static constexpr int kSchemaVersion = 2;

    // A key map of the state record; empty for a record of an older layout.
    QuickKeyMap keyMap(const QString &name) const;
    // The catalogue tweak or the advanced step behind an item id, or null.
    const PlaybookTweak *tweakFor(const QString &id) const;
    bool changeHasSnapshots(const QString &id) const;
    QuickKeyMap snapshotKeysFor(const QStringList &ids) const;
    bool keyHeld(const QString &key) const;
    // The keys "Undo this optimization" takes back: the ledger's keys still held by a snapshot.
    QuickKeyMap undoableKeys() const;
    ChangeCover changeCover(const QString &id, const QuickKeyMap &cover) const;

    QuickOptimizationPlan plan;
    QVariantMap planMap;
    bool catalogueSeen = false;
    bool planRefreshPending = false;
    // What a worker last read of the machine for the plan; none until the first read ends.
    std::optional<QuickMachineFacts> machineFacts;
    QFutureWatcher<QuickMachineFacts> *factsWatcher = nullptr;
    // Asked again while a read ran: one more read follows it.
    bool factsGatherPending = false;
    // A requested refresh has its statuses; the next read of the facts completes it.
    bool refreshAwaitsFacts = false;
    // The one-click state record, mirrored to quick_optimization.json.
    QJsonObject state;
    StateFile stateFile;
    // The one-click run in progress or the last one, and what its stages report against: the
    // catalogue stage's run ids, the item working now, the items ended and where this stage
    // began counting.
    QuickRunState run;
    QStringList stageIds;
    QString currentId;
    int doneCount = 0;
    int stageBase = 0;
    // A cancel reached the catalogue stage while a step job was in flight; that step's result
    // ends the stage.
    bool stopPending = false;
    // The running stage stopped for a cause it told (a record that could not be written).
    bool stageToldCause = false;
    // The result of the last finished or interrupted one-click run; empty when none.
    QVariantMap result;
    // An interrupted run was settled before the catalogue loaded: its notice waits for it.
    bool recoveryNoticePending = false;
    // Called once each save of the state record is on disk, on the writer's thread; crash tests
    // stop the process there.
    std::function<void()> stateSaved;

private:
    AppContext &m_context;
};
