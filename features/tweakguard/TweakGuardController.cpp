// The tweak guard: notices when Windows or another program put back what the program changed,
// tells the user once per reverted change, and restores or forgets those changes on request. It
// also follows the work of the other tools that change the system.

#include "features/tweakguard/TweakGuardController.h"

#include "features/core/AppContext.h"
#include "features/core/Backend.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/optimization/TweakStatusProbe.h"
#include "features/tweakguard/TweakGuardJudgement.h"
#include "features/tweakguard/WindowsBuildText.h"
#include "features/windowstools/WindowsToolsTargets.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "playbook/PlaybookEngine.h"

#include <QTimer>
#include <QtConcurrent>

namespace {

const QString kConfirmed = QStringLiteral("tweakGuard/confirmed");
const QString kDrift = QStringLiteral("tweakGuard/drift");
const QString kDismissed = QStringLiteral("tweakGuard/dismissed");
const QString kNotified = QStringLiteral("tweakGuard/notified");
const QString kFromBuild = QStringLiteral("tweakGuard/fromBuild");
const QString kToBuild = QStringLiteral("tweakGuard/toBuild");
const QString kSinceMs = QStringLiteral("tweakGuard/sinceMs");
const QString kLastBuild = QStringLiteral("tweakGuard/lastBuild");
const QString kLastCheckMs = QStringLiteral("tweakGuard/lastCheckMs");
const QString kRebaseline = QStringLiteral("tweakGuard/rebaseline");
const QString kRebaselineIds = QStringLiteral("tweakGuard/rebaselineIds");
const QString kRestoreTickMs = QStringLiteral("tweakGuard/restoreTickMs");
const QString kRestoreWallMs = QStringLiteral("tweakGuard/restoreWallMs");

constexpr qint64 kCheckAfterMs = 10800000; // three hours
constexpr int kCheckAfterResumeMs = 90000;

// Registry values and keys, services and scheduled tasks can be read back reliably; a command or
// a power setting (which follows the active plan) cannot be guarded.
bool guardable(const PlaybookTweak &tweak)
{
    return !tweak.actions.isEmpty() && std::all_of(tweak.actions.cbegin(), tweak.actions.cend(), [](const PlaybookAction &action) {
        return action.kind >= PlaybookActionKind::RegistryValue && action.kind <= PlaybookActionKind::ScheduledTask;
    });
}

void writeList(SettingsFile &settings, const QString &key, const QStringList &list)
{
    if (list.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, list);
}

QHash<QString, QString> probeGuardedTweaks(const PlaybookEngine *engine, const QList<PlaybookTweak> &tweaks)
{
    return probeTweakStatuses(*engine, tweaks);
}

} // namespace

TweakGuardController::TweakGuardController(AppContext &context)
    : m_context(context)
{
}

TweakGuardController::~TweakGuardController()
{
    if (watcher) {
        watcher->disconnect(&m_context.facade());
        watcher->waitForFinished();
    }
}

Backend &TweakGuardController::facade()
{
    return m_context.facade();
}

void TweakGuardController::attach()
{
    Backend &backend = facade();
    timer = new QTimer(&backend);
    timer->setInterval(900000);
    QObject::connect(timer, &QTimer::timeout, &backend, [this] { onTimer(); });
    timer->start();
    // Queued: runs once the code that changed the state has returned.
    QObject::connect(
        &backend, &Backend::systemChangeRunningChanged, &backend,
        [this] {
            if (pending && !facade().changeTaskRunning())
                requestCheck(false);
        },
        Qt::QueuedConnection);
}

bool TweakGuardController::heldBySystemChange()
{
    if (!facade().changeTaskRunning() && !facade().externalWorkActive())
        return false;
    pending = true;
    return true;
}

void TweakGuardController::setChecking(bool value)
{
    if (value == checking)
        return;
    checking = value;
    state.insert(QStringLiteral("checking"), value);
    emit facade().tweakGuardChanged();
}

void TweakGuardController::requestCheck(bool manual)
{
    if (!facade().playbookLoaded())
        return;
    if (heldBySystemChange())
        return;
    // Automatic checks stay away from games; they are skipped, not owed.
    if (!manual && facade().gameOrFullScreenAppActive()) {
        setChecking(false);
        return;
    }
    // The evaluation after the running status refresh uses fresh statuses of every tweak.
    if (facade().tweakStatusProbeRunning()) {
        setChecking(true);
        return;
    }
    if (watcher)
        return;
    QList<PlaybookTweak> guarded;
    const QHash<QString, QString> confirmed = parseKeyValueList(m_context.settings().value(kConfirmed).toStringList());
    for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it) {
        if (const PlaybookTweak *tweak = m_context.engine().findTweak(it.key()))
            guarded.append(*tweak);
    }
    if (guarded.isEmpty()) {
        evaluate();
        return;
    }
    setChecking(true);
    const int generation = facade().tweakStatusGeneration();
    auto *job = new QFutureWatcher<QHash<QString, QString>>(&facade());
    watcher = job;
    QObject::connect(job, &QFutureWatcherBase::finished, &facade(), [this, job, generation] { onCheckFinished(job, generation); });
    job->setFuture(QtConcurrent::run(probeGuardedTweaks, &m_context.engine(), guarded));
}

void TweakGuardController::onCheckFinished(QFutureWatcher<QHash<QString, QString>> *finished, int generation)
{
    const QHash<QString, QString> statuses = finished->result();
    watcher = nullptr;
    finished->deleteLater();
    if (heldBySystemChange()) {
        setChecking(false);
        return;
    }
    // A status refresh that started after the check wins; while it runs, its evaluation ends the
    // "checking" state.
    if (generation != facade().tweakStatusGeneration()) {
        if (!facade().tweakStatusProbeRunning())
            setChecking(false);
        return;
    }
    facade().acceptTweakStatuses(statuses);
    evaluate();
}

void TweakGuardController::evaluate()
{
    if (!facade().playbookLoaded()) {
        // Nothing to judge without the catalogue; a check that waited for it is over.
        setChecking(false);
        return;
    }
    if (heldBySystemChange()) {
        setChecking(false);
        return;
    }
    pending = false;
    platform::Clock &clock = platform::clock();
    const qint64 now = clock.currentMSecsSinceEpoch();

    QList<TweakGuardEntry> entries;
    for (const PlaybookTweak &tweak : m_context.engine().tweaks()) {
        const bool canGuard = guardable(tweak);
        entries.append({tweak.id, facade().tweakStatusWord(tweak.id, QStringLiteral("unknown")), tweakGuardFingerprint(tweak), canGuard,
                        canGuard && m_context.engine().isFullySnapshotted(tweak)});
    }
    for (const PlaybookTweak &step : advancedStepTweaks()) {
        const bool canGuard = guardable(step);
        const bool snapshotted = canGuard && m_context.engine().isFullySnapshotted(step);
        // The steps are not in the catalogue's status refresh: they are measured here.
        const QString status = snapshotted ? tweakStatusName(probeTweakStatus(m_context.engine(), step)) : QStringLiteral("unknown");
        entries.append({step.id, status, tweakGuardFingerprint(step), canGuard, snapshotted});
    }

    // After a Windows system restore, the values it put back are the user's choice; that is only
    // known once the machine has restarted since the restore began.
    bool rebaselineAll = m_context.settings().value(kRebaseline, false).toBool();
    bool restart = false;
    bool restoreSeen = m_context.settings().contains(kRestoreWallMs);
    if (restoreSeen) {
        const qint64 wall = m_context.settings().value(kRestoreWallMs).toLongLong();
        const qint64 restoreTick = m_context.settings().value(kRestoreTickMs).toLongLong();
        if (platform::restartedSince(clock, restoreTick, wall)) {
            rebaselineAll = true;
            restart = true;
        } else {
            restoreSeen = false;
        }
    }

    TweakGuardMemory memory;
    memory.confirmed = parseKeyValueList(m_context.settings().value(kConfirmed).toStringList());
    memory.drift = m_context.settings().value(kDrift).toStringList();
    memory.dismissed = m_context.settings().value(kDismissed).toStringList();
    memory.notified = m_context.settings().value(kNotified).toStringList();
    memory.rebaselineIds = m_context.settings().value(kRebaselineIds).toStringList();
    memory.episode = {m_context.settings().value(kFromBuild).toString(), m_context.settings().value(kToBuild).toString(),
                      m_context.settings().value(kSinceMs).toLongLong()};
    memory.lastBuild = m_context.settings().value(kLastBuild).toString();
    const QString currentBuild = windowsBuildText();
    const TweakGuardJudgement j = judgeTweakGuard(entries, memory, rebaselineAll, currentBuild, now);

    const bool notify = m_context.settings().value(QStringLiteral("tweakGuardNotify"), true).toBool();
    const bool announce = notify && j.fresh && !j.allDismissed;
    writeList(m_context.settings(), kConfirmed, j.confirmedList());
    writeList(m_context.settings(), kDrift, j.storedDrift);
    writeList(m_context.settings(), kDismissed, j.dismissed);
    writeList(m_context.settings(), kNotified, j.storedDrift);
    m_context.settings().setValue(kFromBuild, j.episode.fromBuild);
    m_context.settings().setValue(kToBuild, j.episode.toBuild);
    m_context.settings().setValue(kSinceMs, j.episode.sinceMs);
    if (!currentBuild.isEmpty())
        m_context.settings().setValue(kLastBuild, currentBuild);
    m_context.settings().setValue(kLastCheckMs, now);

    const QString audit = QStringLiteral("tweakguard");
    if (rebaselineAll || !memory.rebaselineIds.isEmpty()) {
        m_context.appendAuditLog(audit, QStringLiteral("rebaseline all=%1 restart=%2 ids=%3")
                                  .arg(rebaselineAll ? 1 : 0)
                                  .arg(restart ? 1 : 0)
                                  .arg(memory.rebaselineIds.join(QLatin1Char(','))));
    }
    m_context.settings().remove(kRebaseline);
    m_context.settings().remove(kRebaselineIds);
    if (restoreSeen) {
        m_context.settings().remove(kRestoreTickMs);
        m_context.settings().remove(kRestoreWallMs);
    }
    if (j.storedDrift != memory.drift) {
        m_context.appendAuditLog(audit, QStringLiteral("reverted=%1/%2 build=%3->%4 ids=%5")
                                  .arg(j.drift.size())
                                  .arg(j.drift.size() + j.working.size())
                                  .arg(j.episode.fromBuild, j.episode.toBuild, j.drift.join(QLatin1Char(','))));
    }

    restoreIds.clear();
    QVariantList drift;
    QVariantList advancedDrift;
    for (const QString &id : j.drift) {
        if (const PlaybookTweak *tweak = m_context.engine().findTweak(id)) {
            restoreIds.append(id);
            drift.append(QVariantMap{
                {QStringLiteral("id"), id},
                {QStringLiteral("name"), tweak->title.isEmpty() ? id : tweak->title},
                {QStringLiteral("status"), facade().tweakStatusWord(id)},
                {QStringLiteral("risk"), riskName(tweak->risk)},
            });
        } else {
            const QString step = id.section(QLatin1Char('.'), 1);
            advancedDrift.append(QVariantMap{{QStringLiteral("id"), step}, {QStringLiteral("nameKey"), QStringLiteral("adv.s.") + step}});
        }
    }
    driftIds = j.drift;
    checking = false;
    state = {
        {QStringLiteral("state"), j.state},
        {QStringLiteral("guarded"), j.guarded()},
        {QStringLiteral("working"), int(j.working.size())},
        {QStringLiteral("driftCount"), int(j.drift.size())},
        {QStringLiteral("unknownCount"), int(j.unreadable.size())},
        {QStringLiteral("drift"), drift},
        {QStringLiteral("advancedDrift"), advancedDrift},
        {QStringLiteral("lastCheckMs"), now},
        {QStringLiteral("sinceMs"), j.episode.sinceMs},
        {QStringLiteral("buildFrom"), j.episode.fromBuild},
        {QStringLiteral("buildTo"), j.episode.toBuild},
        {QStringLiteral("currentBuild"), currentBuild},
        {QStringLiteral("checking"), false},
    };
    emit facade().tweakGuardChanged();

    if (j.fresh)
        m_context.trackEvent(QStringLiteral("tweak_guard_drift"), QString());
    if (!announce)
        return;
    const int driftCount = int(j.drift.size());
    if (facade().uiActive()) {
        m_context.notifyUser(tweakGuardMessage(true, j.episode, driftCount, j.guarded(), true),
                   tweakGuardMessage(false, j.episode, driftCount, j.guarded(), true), QStringLiteral("warning"));
    } else {
        emit facade().trayMessageRequested(m_context.localizedText(QStringLiteral("Pacefire – Strażnik optymalizacji"), QStringLiteral("Pacefire – Tweak Guard")),
                                  tweakGuardMessage(facade().appLanguage() != QLatin1String("en"), j.episode, driftCount, j.guarded(), false));
    }
}

void TweakGuardController::onTimer()
{
    const QString stored = m_context.settings().value(kLastBuild).toString();
    const QString current = windowsBuildText();
    if (!stored.isEmpty() && !current.isEmpty() && stored != current) {
        requestCheck(false);
        return;
    }
    const qint64 last = m_context.settings().value(kLastCheckMs, 0).toLongLong();
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    if (last <= 0 || now < last || now - last >= kCheckAfterMs)
        requestCheck(false);
}

void TweakGuardController::afterResume()
{
    // Windows may have changed settings while the program was not looking.
    QTimer::singleShot(kCheckAfterResumeMs, &facade(), [this] { requestCheck(false); });
}

void TweakGuardController::checkNow()
{
    // Refused now, run once the change has ended.
    if (facade().warnIfSystemChangeRunning() || facade().warnIfExternalWorkRunning()) {
        pending = true;
        return;
    }
    requestCheck(true);
}

void TweakGuardController::restoreDrift()
{
    if (restoreIds.isEmpty())
        return;
    m_context.appendAuditLog(QStringLiteral("tweakguard:restore"), restoreIds.join(QLatin1Char(',')));
    const bool wasBusy = facade().changeTaskRunning();
    facade().beginOptimization(restoreIds, false, false);
    if (!wasBusy && facade().changeTaskRunning())
        m_context.trackEvent(QStringLiteral("tweak_guard_restore"), QString());
}

void TweakGuardController::dismissDrift()
{
    if (driftIds.isEmpty())
        return;
    m_context.settings().setValue(kDismissed, driftIds);
    state.insert(QStringLiteral("state"), QStringLiteral("dismissed"));
    emit facade().tweakGuardChanged();
}

void TweakGuardController::undismissDrift()
{
    m_context.settings().remove(kDismissed);
    if (state.value(QStringLiteral("state")).toString() != QLatin1String("dismissed"))
        return;
    state.insert(QStringLiteral("state"), QStringLiteral("drift"));
    emit facade().tweakGuardChanged();
}

void TweakGuardController::outsideActivityEnded(bool windowsToolsEnded, bool allEnded)
{
    if (windowsToolsEnded) {
        if (facade().playbookLoaded())
            rebaselineWindowsToolsChanges();
        return;
    }
    if (allEnded && pending)
        requestCheck(false);
}

void TweakGuardController::rebaselineWindowsToolsChanges()
{
    // What a Windows-tools task set is the user's choice, not a reverted change.
    QStringList ids = m_context.settings().value(kRebaselineIds).toStringList();
    const qsizetype before = ids.size();
    const QHash<QString, QString> guarded = parseKeyValueList(m_context.settings().value(kConfirmed).toStringList());
    for (auto it = guarded.cbegin(); it != guarded.cend(); ++it) {
        const PlaybookTweak *tweak = m_context.engine().findTweak(it.key());
        if (!tweak || ids.contains(tweak->id))
            continue;
        if (tweakTouchesTarget(*tweak, windowsToolsRegistryTargets()))
            ids.append(tweak->id);
    }
    if (ids.size() > before) {
        m_context.settings().setValue(kRebaselineIds, ids);
        // A check or a status refresh measured before this is stale now.
        facade().markTweakStatusesStale();
        facade().refreshPlaybookStatuses();
        return;
    }
    if (pending)
        requestCheck(false);
}
