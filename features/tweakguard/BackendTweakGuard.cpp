// The tweak guard: notices when Windows or another program put back what the program changed,
// tells the user once per reverted change, and restores or forgets those changes on request. It
// also follows the work of the other tools that change the system.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "features/optimization/AdvancedSteps.h"
#include "features/optimization/TweakStatusProbe.h"
#include "features/tweakguard/TweakGuardController.h"
#include "features/tweakguard/TweakGuardJudgement.h"
#include "features/tweakguard/WindowsBuildText.h"
#include "features/windowstools/WindowsToolsTargets.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "playbook/PlaybookEngine.h"
#include "features/core/StatsController.h"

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
constexpr qint64 kRestartSlackMs = 120000;

// Registry values and keys, services and scheduled tasks can be read back reliably; a command or
// a power setting (which follows the active plan) cannot be guarded.
bool guardable(const PlaybookTweak &tweak)
{
    return !tweak.actions.isEmpty() && std::all_of(tweak.actions.cbegin(), tweak.actions.cend(), [](const PlaybookAction &action) {
        return action.kind >= PlaybookActionKind::RegistryValue && action.kind <= PlaybookActionKind::ScheduledTask;
    });
}

void writeList(QSettings &settings, const QString &key, const QStringList &list)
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

void ControllerDeleter::operator()(TweakGuardController *controller) const
{
    delete controller;
}

void Backend::attachTweakGuard()
{
    m_guard.reset(new TweakGuardController(*m_context));
    m_guard->timer = new QTimer(this);
    m_guard->timer->setInterval(900000);
    connect(m_guard->timer, &QTimer::timeout, this, &Backend::onTweakGuardTimer);
    m_guard->timer->start();
    connect(this, &Backend::systemChangeRunningChanged, this, &Backend::onSystemChangeRunningChangedForGuard,
            Qt::QueuedConnection);
}

QVariantMap Backend::tweakGuard() const
{
    return m_guard->state;
}

void Backend::onSystemChangeRunningChangedForGuard()
{
    // Queued: runs once the code that changed the state has returned.
    if (m_guard->pending && !changeTaskRunning())
        requestTweakGuardCheck(false);
}

void Backend::setTweakGuardChecking(bool checking)
{
    if (checking == m_guard->checking)
        return;
    m_guard->checking = checking;
    m_guard->state.insert(QStringLiteral("checking"), checking);
    emit tweakGuardChanged();
}

void Backend::requestTweakGuardCheck(bool manual)
{
    if (!playbookLoaded())
        return;
    if (changeTaskRunning() || m_externalWorkActive) {
        m_guard->pending = true;
        return;
    }
    // Automatic checks stay away from games; they are skipped, not owed.
    if (!manual && gameOrFullScreenAppActive()) {
        setTweakGuardChecking(false);
        return;
    }
    // The evaluation after the running status refresh uses fresh statuses of every tweak.
    if (tweakStatusProbeRunning()) {
        setTweakGuardChecking(true);
        return;
    }
    if (m_guard->watcher)
        return;
    QList<PlaybookTweak> guarded;
    const QHash<QString, QString> confirmed = parseKeyValueList(settings().value(kConfirmed).toStringList());
    for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it) {
        if (const PlaybookTweak *tweak = engine().findTweak(it.key()))
            guarded.append(*tweak);
    }
    if (guarded.isEmpty()) {
        evaluateTweakGuard();
        return;
    }
    setTweakGuardChecking(true);
    const int generation = tweakStatusGeneration();
    auto *watcher = new QFutureWatcher<QHash<QString, QString>>(this);
    m_guard->watcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] { onTweakGuardCheckFinished(watcher, generation); });
    watcher->setFuture(QtConcurrent::run(probeGuardedTweaks, &engine(), guarded));
}

void Backend::onTweakGuardCheckFinished(QFutureWatcher<QHash<QString, QString>> *watcher, int generation)
{
    const QHash<QString, QString> statuses = watcher->result();
    m_guard->watcher = nullptr;
    watcher->deleteLater();
    if (changeTaskRunning() || m_externalWorkActive) {
        m_guard->pending = true;
        setTweakGuardChecking(false);
        return;
    }
    // A status refresh that started after the check wins; while it runs, its evaluation ends the
    // "checking" state.
    if (generation != tweakStatusGeneration()) {
        if (!tweakStatusProbeRunning())
            setTweakGuardChecking(false);
        return;
    }
    acceptTweakStatuses(statuses);
    evaluateTweakGuard();
}

void Backend::evaluateTweakGuard()
{
    if (!playbookLoaded()) {
        // Nothing to judge without the catalogue; a check that waited for it is over.
        setTweakGuardChecking(false);
        return;
    }
    if (changeTaskRunning() || m_externalWorkActive) {
        m_guard->pending = true;
        setTweakGuardChecking(false);
        return;
    }
    m_guard->pending = false;
    platform::Clock &clock = platform::clock();
    const qint64 now = clock.currentMSecsSinceEpoch();

    QList<TweakGuardEntry> entries;
    for (const PlaybookTweak &tweak : engine().tweaks()) {
        const bool canGuard = guardable(tweak);
        entries.append({tweak.id, tweakStatus(tweak.id, QStringLiteral("unknown")), tweakGuardFingerprint(tweak), canGuard,
                        canGuard && engine().isFullySnapshotted(tweak)});
    }
    for (const PlaybookTweak &step : advancedStepTweaks()) {
        const bool canGuard = guardable(step);
        const bool snapshotted = canGuard && engine().isFullySnapshotted(step);
        // The steps are not in the catalogue's status refresh: they are measured here.
        const QString status = snapshotted ? tweakStatusName(probeTweakStatus(engine(), step)) : QStringLiteral("unknown");
        entries.append({step.id, status, tweakGuardFingerprint(step), canGuard, snapshotted});
    }

    // After a Windows system restore, the values it put back are the user's choice; that is only
    // known once the machine has restarted since the restore began.
    bool rebaselineAll = settings().value(kRebaseline, false).toBool();
    bool restart = false;
    bool restoreSeen = settings().contains(kRestoreWallMs);
    if (restoreSeen) {
        const qint64 tick = qint64(clock.tickCount());
        const qint64 wall = settings().value(kRestoreWallMs).toLongLong();
        const qint64 restoreTick = settings().value(kRestoreTickMs).toLongLong();
        if (tick < restoreTick || (now - tick) - (wall - restoreTick) > kRestartSlackMs) {
            rebaselineAll = true;
            restart = true;
        } else {
            restoreSeen = false;
        }
    }

    TweakGuardMemory memory;
    memory.confirmed = parseKeyValueList(settings().value(kConfirmed).toStringList());
    memory.drift = settings().value(kDrift).toStringList();
    memory.dismissed = settings().value(kDismissed).toStringList();
    memory.notified = settings().value(kNotified).toStringList();
    memory.rebaselineIds = settings().value(kRebaselineIds).toStringList();
    memory.episode = {settings().value(kFromBuild).toString(), settings().value(kToBuild).toString(),
                      settings().value(kSinceMs).toLongLong()};
    memory.lastBuild = settings().value(kLastBuild).toString();
    const QString currentBuild = windowsBuildText();
    const TweakGuardJudgement j = judgeTweakGuard(entries, memory, rebaselineAll, currentBuild, now);

    const bool notify = settings().value(QStringLiteral("tweakGuardNotify"), true).toBool();
    const bool announce = notify && j.fresh && !j.allDismissed;
    writeList(settings(), kConfirmed, j.confirmedList());
    writeList(settings(), kDrift, j.storedDrift);
    writeList(settings(), kDismissed, j.dismissed);
    writeList(settings(), kNotified, j.storedDrift);
    settings().setValue(kFromBuild, j.episode.fromBuild);
    settings().setValue(kToBuild, j.episode.toBuild);
    settings().setValue(kSinceMs, j.episode.sinceMs);
    if (!currentBuild.isEmpty())
        settings().setValue(kLastBuild, currentBuild);
    settings().setValue(kLastCheckMs, now);

    const QString audit = QStringLiteral("tweakguard");
    if (rebaselineAll || !memory.rebaselineIds.isEmpty()) {
        appendAuditLog(audit, QStringLiteral("rebaseline all=%1 restart=%2 ids=%3")
                                  .arg(rebaselineAll ? 1 : 0)
                                  .arg(restart ? 1 : 0)
                                  .arg(memory.rebaselineIds.join(QLatin1Char(','))));
    }
    settings().remove(kRebaseline);
    settings().remove(kRebaselineIds);
    if (restoreSeen) {
        settings().remove(kRestoreTickMs);
        settings().remove(kRestoreWallMs);
    }
    if (j.storedDrift != memory.drift) {
        appendAuditLog(audit, QStringLiteral("reverted=%1/%2 build=%3->%4 ids=%5")
                                  .arg(j.drift.size())
                                  .arg(j.drift.size() + j.working.size())
                                  .arg(j.episode.fromBuild, j.episode.toBuild, j.drift.join(QLatin1Char(','))));
    }

    m_guard->restoreIds.clear();
    QVariantList drift;
    QVariantList advancedDrift;
    for (const QString &id : j.drift) {
        if (const PlaybookTweak *tweak = engine().findTweak(id)) {
            m_guard->restoreIds.append(id);
            drift.append(QVariantMap{
                {QStringLiteral("id"), id},
                {QStringLiteral("name"), tweak->title.isEmpty() ? id : tweak->title},
                {QStringLiteral("status"), tweakStatus(id)},
                {QStringLiteral("risk"), riskName(tweak->risk)},
            });
        } else {
            const QString step = id.section(QLatin1Char('.'), 1);
            advancedDrift.append(QVariantMap{{QStringLiteral("id"), step}, {QStringLiteral("nameKey"), QStringLiteral("adv.s.") + step}});
        }
    }
    m_guard->driftIds = j.drift;
    m_guard->checking = false;
    m_guard->state = {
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
    emit tweakGuardChanged();

    if (j.fresh)
        trackEvent(QStringLiteral("tweak_guard_drift"), QString());
    if (!announce)
        return;
    const int driftCount = int(j.drift.size());
    if (m_stats->uiActive) {
        notifyUser(tweakGuardMessage(true, j.episode, driftCount, j.guarded(), true),
                   tweakGuardMessage(false, j.episode, driftCount, j.guarded(), true), QStringLiteral("warning"));
    } else {
        emit trayMessageRequested(localizedText(QStringLiteral("Pacefire – Strażnik optymalizacji"), QStringLiteral("Pacefire – Tweak Guard")),
                                  tweakGuardMessage(m_appLanguage != QLatin1String("en"), j.episode, driftCount, j.guarded(), false));
    }
}

void Backend::onTweakGuardTimer()
{
    const QString stored = settings().value(kLastBuild).toString();
    const QString current = windowsBuildText();
    if (!stored.isEmpty() && !current.isEmpty() && stored != current) {
        requestTweakGuardCheck(false);
        return;
    }
    const qint64 last = settings().value(kLastCheckMs, 0).toLongLong();
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    if (last <= 0 || now < last || now - last >= kCheckAfterMs)
        requestTweakGuardCheck(false);
}

void Backend::checkTweakGuardNow()
{
    // Refused now, run once the change has ended.
    if (warnIfSystemChangeRunning() || warnIfExternalWorkRunning()) {
        m_guard->pending = true;
        return;
    }
    requestTweakGuardCheck(true);
}

void Backend::restoreTweakGuardDrift()
{
    if (m_guard->restoreIds.isEmpty())
        return;
    appendAuditLog(QStringLiteral("tweakguard:restore"), m_guard->restoreIds.join(QLatin1Char(',')));
    const bool wasBusy = changeTaskRunning();
    beginOptimization(m_guard->restoreIds, false, false);
    if (!wasBusy && changeTaskRunning())
        trackEvent(QStringLiteral("tweak_guard_restore"), QString());
}

void Backend::dismissTweakGuardDrift()
{
    if (m_guard->driftIds.isEmpty())
        return;
    settings().setValue(kDismissed, m_guard->driftIds);
    m_guard->state.insert(QStringLiteral("state"), QStringLiteral("dismissed"));
    emit tweakGuardChanged();
}

void Backend::undismissTweakGuardDrift()
{
    settings().remove(kDismissed);
    if (m_guard->state.value(QStringLiteral("state")).toString() != QLatin1String("dismissed"))
        return;
    m_guard->state.insert(QStringLiteral("state"), QStringLiteral("drift"));
    emit tweakGuardChanged();
}

void Backend::relayOutsideActivity(bool active, const QString &kind)
{
    const QString windowsTools = QStringLiteral("windowsTools");
    const bool toolsEnded = m_externalWorkActive && m_externalWorkKind == windowsTools && !(active && kind == windowsTools);
    const bool allEnded = m_externalWorkActive && !active;
    setExternalWork(active, kind);
    if (toolsEnded) {
        if (playbookLoaded())
            rebaselineWindowsToolsChanges();
        return;
    }
    if (allEnded && m_guard->pending)
        requestTweakGuardCheck(false);
}

void Backend::rebaselineWindowsToolsChanges()
{
    // What a Windows-tools task set is the user's choice, not a reverted change.
    QStringList ids = settings().value(kRebaselineIds).toStringList();
    const qsizetype before = ids.size();
    const QHash<QString, QString> guarded = parseKeyValueList(settings().value(kConfirmed).toStringList());
    for (auto it = guarded.cbegin(); it != guarded.cend(); ++it) {
        const PlaybookTweak *tweak = engine().findTweak(it.key());
        if (!tweak || ids.contains(tweak->id))
            continue;
        if (tweakTouchesTarget(*tweak, windowsToolsRegistryTargets()))
            ids.append(tweak->id);
    }
    if (ids.size() > before) {
        settings().setValue(kRebaselineIds, ids);
        // A check or a status refresh measured before this is stale now.
        markTweakStatusesStale();
        refreshPlaybookStatuses();
        return;
    }
    if (m_guard->pending)
        requestTweakGuardCheck(false);
}
