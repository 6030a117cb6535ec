#include "features/updates/UpdatesController.h"

#include "features/core/AppContext.h"
#include "features/core/AppPaths.h"
#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/updates/FeedbackPrompt.h"
#include "features/updates/FeedbackSender.h"
#include "features/updates/FeedbackState.h"
#include "features/updates/UpdateChecker.h"
#include "features/updates/UpdateDownload.h"
#include "features/updates/UpdateFiles.h"
#include "features/updates/UpdateInstaller.h"
#include "features/updates/UsageAnalytics.h"
#include "features/updates/UsageEvents.h"
#include "features/updates/VendorEndpoint.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/statefile/SettingsFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

const QString kAutoUpdateKey = QStringLiteral("autoUpdate");
const QString kLastReportedKey = QStringLiteral("lastReportedUpdate");
const QString kLastRunKey = QStringLiteral("lastRunVersion");
const QString kLastReportedFailureKey = QStringLiteral("lastReportedUpdateFailure");
const QString kDeclinedKey = QStringLiteral("declinedUpdateVersion");

QTimer *singleShotTimer(QObject *parent, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

void ControllerDeleter::operator()(UpdatesController *controller) const
{
    delete controller;
}

UpdatesController::UpdatesController(AppContext &context)
    : m_context(context)
{
    Backend &facade = m_context.facade();
    dropUnusableVendorBaseUrl(m_context.settings());
    m_analytics = new UsageAnalytics(m_context.settings(), &m_context.network(), this);
    m_feedback = new FeedbackSender(&m_context.network(), this);
    m_checker = new UpdateChecker(&m_context.network(), this);
    m_download = new UpdateDownload(&m_context.network(), this);
    connect(m_feedback, &FeedbackSender::sendingChanged, &facade, &Backend::feedbackSendingChanged);
    connect(m_feedback, &FeedbackSender::finished, this, [this](bool ok, const QString &errorKey, int rating) {
        if (ok) {
            FeedbackState state = readFeedbackState(m_context.settings());
            state.sent = true;
            writeFeedbackState(m_context.settings(), state);
            trackEvent(QStringLiteral("feedback_sent"), QString::number(rating));
        }
        emit m_context.facade().feedbackFinished(ok, errorKey);
        m_context.quitHoldEnded();
    });
    // A review is the user's own words on their way: a quit asked for meanwhile lets the send
    // end, by its answer or its deadline, and records its outcome as when the window stays.
    m_context.busy().add(QStringLiteral("feedbackSending"), BusyGate::QuitHold, [this] { return m_feedback->sending(); });
    connect(m_checker, &UpdateChecker::finished, this, &UpdatesController::handleCheckResult);
    connect(m_download, &UpdateDownload::finished, this, &UpdatesController::handleDownloadResult);

    m_updateCheckTimer = new QTimer(this);
    m_updateCheckTimer->setInterval(kUpdateCheckIntervalMs);
    connect(m_updateCheckTimer, &QTimer::timeout, this, &UpdatesController::checkForUpdates);
    m_updateCheckTimer->start();

    m_deferredInstallTimer = singleShotTimer(this, kDeferredInstallMs);
    connect(m_deferredInstallTimer, &QTimer::timeout, this, &UpdatesController::retryDeferredUpdateInstall);
    m_automaticDownloadTimer = singleShotTimer(this, automaticDownloadDelayMs(false));
    connect(m_automaticDownloadTimer, &QTimer::timeout, this, &UpdatesController::runAutomaticUpdateDownload);
    m_feedbackTimer = singleShotTimer(this, kFeedbackCheckMs);
    connect(m_feedbackTimer, &QTimer::timeout, this, [this] { evaluateFeedbackPrompt(false); });
}

UpdatesController::~UpdatesController() = default;

void UpdatesController::startSession()
{
    m_analytics->load();
    if (m_analytics->enabled()) {
        trackEvent(QStringLiteral("session_started"), QString());
        scheduleAnalyticsFlush(UsageAnalytics::kStartupFlushMs);
    }
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    writeFeedbackState(m_context.settings(), FeedbackPrompt::atStartup(readFeedbackState(m_context.settings()), now));
    checkPreviousUpdate();
}

// ---- Usage analytics --------------------------------------------------------------------------

void UpdatesController::trackEvent(const QString &name, const QString &item)
{
    m_analytics->track(name, item);
}

void UpdatesController::trackScreenView(int page)
{
    const QString event = screenEventForPage(page);
    if (!event.isEmpty())
        trackEvent(event, QString());
}

void UpdatesController::scheduleAnalyticsFlush(int delayMs)
{
    m_analytics->scheduleFlush(delayMs);
}

void UpdatesController::setAnalyticsEnabled(bool on)
{
    m_analytics->setEnabled(on);
}

// ---- Update check -------------------------------------------------------------------------------

bool UpdatesController::updateDownloading() const
{
    return m_download->running();
}

QUrl UpdatesController::vendorBase() const
{
    return vendorBaseUrl(m_context.settings());
}

bool UpdatesController::autoUpdate() const
{
    return m_context.settings().value(kAutoUpdateKey, true).toBool();
}

bool UpdatesController::english() const
{
    return m_context.facade().appLanguage() == QLatin1String("en");
}

void UpdatesController::checkForUpdates()
{
    if (m_updateChecking)
        return;
    Backend &facade = m_context.facade();
    if (!m_checker->start(vendorBase()))
        return;
    m_updateChecking = true;
    emit facade.updateCheckingChanged();
    if (!m_updateError.isEmpty()) {
        m_updateError.clear();
        emit facade.updateErrorChanged();
    }
}

void UpdatesController::handleCheckResult(const UpdateCheckResult &result)
{
    Backend &facade = m_context.facade();
    m_updateChecking = false;
    emit facade.updateCheckingChanged();
    if (result.outcome != UpdateCheckResult::Outcome::Valid) {
        // A broken manifest changes nothing of the last good one.
        m_updateError = result.errorText(english());
        emit facade.updateErrorChanged();
        emit facade.updateCheckFinished();
        return;
    }

    const UpdateManifest &manifest = result.manifest;
    m_latestVersion = manifest.version;
    m_updateUrl = manifest.url;
    m_updateSha256 = manifest.sha256;
    m_updateNotesPl = manifest.notesPl;
    m_updateNotesEn = manifest.notesEn;
    emit facade.updateDataChanged();

    ManifestTakeOverInputs in;
    in.newer = result.newer;
    in.required = result.required;
    in.version = m_latestVersion;
    in.lastReportedUpdate = m_context.settings().value(kLastReportedKey).toString();
    in.packageRecorded = !m_package.path.isEmpty();
    in.recordedPackageValid = downloadedUpdateValid();
    in.autoUpdate = autoUpdate();
    in.actionPending = m_updateActionPending;
    in.downloading = updateDownloading();
    in.failedVersion = m_failedUpdateVersion;
    in.declinedVersion = m_context.settings().value(kDeclinedKey).toString();
    const ManifestTakeOver out = decideManifestTakeOver(in);

    if (out.discardPackage)
        cancelUpdateDownload();
    if (m_updateAvailable != out.updateAvailable) {
        m_updateAvailable = out.updateAvailable;
        emit facade.updateAvailableChanged();
    }
    if (m_updateRequired != out.updateRequired) {
        m_updateRequired = out.updateRequired;
        emit facade.updateRequiredChanged();
    }
    emit facade.updateCheckFinished();

    if (out.reportAvailable) {
        m_context.settings().setValue(kLastReportedKey, m_latestVersion);
        trackEvent(QStringLiteral("update_available"), m_latestVersion);
    }
    if (out.scheduleAutomaticDownload)
        scheduleAutomaticUpdateDownload();
}

void UpdatesController::scheduleAutomaticUpdateDownload()
{
    m_updateActionPending = true;
    m_automaticDownloadTimer->start(automaticDownloadDelayMs(m_context.facade().shouldDeferAutomaticTasks()));
}

void UpdatesController::runAutomaticUpdateDownload()
{
    Backend &facade = m_context.facade();
    AutomaticDownloadInputs in;
    in.deferredInstallPending = m_deferredInstallTimer->isActive();
    in.downloading = updateDownloading();
    in.updateAvailable = m_updateAvailable;
    in.userRequested = m_updateUserRequested;
    in.autoUpdate = autoUpdate();
    in.deferAutomaticTasks = facade.shouldDeferAutomaticTasks();
    switch (decideAutomaticDownload(in)) {
    case AutomaticDownloadStep::KeepPending:
        return;
    case AutomaticDownloadStep::Stop:
        m_updateActionPending = false;
        return;
    case AutomaticDownloadStep::Download:
        m_updateActionPending = false;
        downloadUpdate();
        return;
    case AutomaticDownloadStep::Hold:
        m_updateActionPending = false;
        facade.warnTasksHeldLong(facade.blockingAppName());
        if (!m_updateActionPending && !updateDownloading())
            scheduleAutomaticUpdateDownload();
        return;
    }
}

// ---- Download -----------------------------------------------------------------------------------

bool UpdatesController::downloadedUpdateValid() const
{
    return isRecordedPackageValid(m_package, m_latestVersion, m_updateSha256,
                                  !m_package.path.isEmpty() && QFile::exists(m_package.path));
}

void UpdatesController::downloadUpdate()
{
    if (updateDownloading())
        return;
    if (downloadedUpdateValid()) {
        m_deferredInstallTimer->stop();
        installUpdate(m_package.path);
        return;
    }
    cancelUpdateDownload();

    const UpdatePackageRequest request{m_updateUrl, m_updateSha256, m_latestVersion};
    const UpdateDownloadFailure failure = m_download->start(request, vendorBase(), updatePackageFolder());
    if (failure != UpdateDownloadFailure::None) {
        const UpdateNotice notice = updateDownloadFailureNotice(failure);
        reportUpdateFailure(notice.reason, notice.pl, notice.en);
        return;
    }
    m_context.notifyUser(QStringLiteral("Pobieranie aktualizacji…"), QStringLiteral("Downloading the update…"),
                         m_updateUserRequested ? QStringLiteral("notice") : QStringLiteral("info"));
    trackEvent(QStringLiteral("update_download_started"), m_latestVersion);
}

void UpdatesController::downloadUpdateAndQuit()
{
    Backend &facade = m_context.facade();
    if (facade.warnIfExternalWorkRunning() || facade.warnIfSystemChangeRunning() || facade.warnIfSystemBusy(false))
        return;
    m_updateUserRequested = true;
    downloadUpdate();
}

void UpdatesController::handleDownloadResult(const UpdateDownloadResult &result)
{
    if (result.failure != UpdateDownloadFailure::None) {
        const UpdateNotice notice = updateDownloadFailureNotice(result.failure);
        reportUpdateFailure(notice.reason, notice.pl, notice.en);
        return;
    }
    m_package = UpdatePackageRecord{result.path, result.sha256, result.version};
    if (installAfterDownload(m_updateUserRequested, autoUpdate()))
        installUpdate(result.path);
    else
        cancelUpdateDownload();
}

void UpdatesController::cancelUpdateDownload()
{
    m_deferredInstallTimer->stop();
    m_updateActionPending = false;
    if (!m_package.path.isEmpty() && !updateDownloading())
        QFile::remove(m_package.path);
    m_package = UpdatePackageRecord();
}

void UpdatesController::autoUpdateSwitchedOff()
{
    if (!m_updateUserRequested)
        cancelUpdateDownload();
}

void UpdatesController::reportUpdateFailure(const QString &reason, const QString &polish, const QString &english)
{
    trackEvent(QStringLiteral("update_failed"), reason);
    scheduleAnalyticsFlush(UsageAnalytics::kUpdateFailureFlushMs);
    m_updateUserRequested = false;
    m_context.notifyUser(polish, english, QStringLiteral("error"));
}

// ---- Installation -------------------------------------------------------------------------------

void UpdatesController::installUpdate(const QString &requestedPath)
{
    // A copy: the caller may pass the record's own path, which is cleared before the start.
    const QString packagePath = requestedPath;
    Backend &facade = m_context.facade();
    InstallInputs in;
    in.userRequested = m_updateUserRequested;
    if (m_updateUserRequested) {
        in.systemChangeRunning = facade.systemChangeRunning();
        in.externalWorkRunning = m_context.busy().active(QStringLiteral("outsideWork"));
    } else {
        in.deferAutomaticTasks = facade.shouldDeferAutomaticTasks();
    }
    in.packageIsRecorded = packagePath == m_package.path && !m_package.sha256.isEmpty();
    switch (decideInstall(in)) {
    case InstallStep::HoldQuietly:
        m_updateActionPending = true;
        m_deferredInstallTimer->start();
        return;
    case InstallStep::HoldWithWarning:
        m_updateActionPending = true;
        facade.warnTasksHeldLong(facade.blockingAppName());
        m_deferredInstallTimer->start();
        return;
    case InstallStep::Discard:
        m_deferredInstallTimer->stop();
        m_updateActionPending = false;
        cancelUpdateDownload();
        return;
    case InstallStep::Run:
        break;
    }
    m_deferredInstallTimer->stop();
    m_updateActionPending = false;
    // The record goes before the installer starts: no later check or retry starts a second one.
    const UpdatePackageRecord package = std::exchange(m_package, UpdatePackageRecord());

    const UpdateInstallStart outcome =
        startUpdateInstaller({packagePath, package.sha256, QCoreApplication::applicationPid(), programImagePath(), package.version});
    const UpdateNotice notice = updateInstallNotice(outcome);
    switch (outcome) {
    case UpdateInstallStart::Started:
        m_context.notifyUser(notice.pl, notice.en, notice.type);
        // The ordinary shutdown; the installer waits for this process to end.
        QTimer::singleShot(kInstallQuitDelayMs, this, [this] { m_context.facade().quitProgram(); });
        return;
    case UpdateInstallStart::Declined:
        m_context.settings().setValue(kDeclinedKey, package.version);
        [[fallthrough]];
    case UpdateInstallStart::Cancelled:
        trackEvent(QStringLiteral("update_failed"), notice.reason);
        m_updateUserRequested = false;
        m_context.notifyUser(notice.pl, notice.en, notice.type);
        return;
    case UpdateInstallStart::ScriptFailed:
        reportUpdateFailure(notice.reason, notice.pl, notice.en);
        return;
    }
}

void UpdatesController::retryDeferredUpdateInstall()
{
    DeferredRetryInputs in;
    in.downloading = updateDownloading();
    in.packageValid = downloadedUpdateValid();
    in.userRequested = m_updateUserRequested;
    in.autoUpdate = autoUpdate();
    switch (decideDeferredRetry(in)) {
    case DeferredRetryStep::Nothing:
        return;
    case DeferredRetryStep::Install:
        installUpdate(m_package.path);
        return;
    case DeferredRetryStep::Discard:
        cancelUpdateDownload();
        return;
    }
}

void UpdatesController::checkPreviousUpdate()
{
    SettingsFile &settings = m_context.settings();
    // Whatever the installer was given last is done with: installed, rolled back or never run.
    removeUpdatePackages();
    const PostUpdateCheck check = decidePostUpdateCheck(settings.value(kLastRunKey).toString(), vendorAppVersion(),
                                                        readUpdateErrorLog(updateErrorLogPath()),
                                                        settings.value(kLastReportedFailureKey).toString());
    if (check.reportUpdated)
        trackEvent(QStringLiteral("app_updated"), check.previousVersion);
    settings.setValue(kLastRunKey, check.storeLastRunVersion);
    m_failedUpdateVersion = check.failedVersion;
    if (check.reportFailedInstall) {
        settings.setValue(kLastReportedFailureKey, check.failureId);
        const UpdateNotice notice = failedInstallNotice();
        trackEvent(QStringLiteral("update_failed"), notice.reason);
        // Posted: the check runs while the program starts, before the window that shows it.
        QMetaObject::invokeMethod(
            this, [this, notice] { m_context.notifyUser(notice.pl, notice.en, notice.type); }, Qt::QueuedConnection);
    }
}

// ---- Feedback -----------------------------------------------------------------------------------

bool UpdatesController::feedbackSending() const
{
    return m_feedback->sending();
}

void UpdatesController::sendFeedback(int rating, const QString &message, const QString &signature)
{
    m_feedback->send(vendorBase(), rating, message, signature, english());
}

void UpdatesController::feedbackPromptAnswered(const QString &action)
{
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    const std::optional<FeedbackState> state = FeedbackPrompt::answered(readFeedbackState(m_context.settings()), action, now);
    if (!state)
        return;
    writeFeedbackState(m_context.settings(), *state);
    if (action == QLatin1String("shown"))
        trackEvent(QStringLiteral("feedback_prompt_shown"), QString());
}

void UpdatesController::feedbackUiReady()
{
    if (m_feedbackUiReadySeen)
        return;
    m_feedbackUiReadySeen = true;
    QTimer::singleShot(kFeedbackStartupCheckMs, Qt::CoarseTimer, this, [this] { evaluateFeedbackPrompt(true); });
}

void UpdatesController::openTrustpilotReview()
{
    const QUrl page(m_context.localizedText(QStringLiteral("https://pl.trustpilot.com/review/pacefire.app"),
                                            QStringLiteral("https://www.trustpilot.com/review/pacefire.app")));
    if (QDesktopServices::openUrl(page)) {
        trackEvent(QStringLiteral("feedback_trustpilot_opened"), QString());
        return;
    }
    m_context.notifyUser(QStringLiteral("Nie udało się otworzyć przeglądarki."), QStringLiteral("Could not open the browser."),
                         QStringLiteral("warning"));
}

void UpdatesController::startFeedbackCheck()
{
    m_feedbackTimer->start();
}

bool UpdatesController::workRunning() const
{
    const BusyRegistry &busy = m_context.busy();
    if (busy.busy(BusyGate::SystemChange) || busy.busy(BusyGate::ChangeTask) || busy.busy(BusyGate::AutomaticTasks))
        return true;
    // Work that changes nothing but would be interrupted by a dialog: the facade's flags.
    static const char *const flags[] = {"gameModeActive", "boostingRam",   "isOptimizing",     "optimizationPreflight",
                                        "undoWorking",    "advancedOptimizing", "advancedPreflight", "restoreWorking",
                                        "cleanWorking",   "repairRunning", "quickOptimizing",  "benchmarkRunning",
                                        "fpsMeasuring",   "proOptimizing", "netDiagRunning"};
    const Backend &facade = m_context.facade();
    for (const char *flag : flags) {
        if (facade.property(flag).toBool())
            return true;
    }
    return feedbackSending();
}

void UpdatesController::evaluateFeedbackPrompt(bool fromStartup)
{
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    if (!FeedbackPrompt::due(readFeedbackState(m_context.settings()), now, fromStartup) || workRunning()
        || m_context.facade().gameOrFullScreenAppActive())
        return;
    emit m_context.facade().feedbackPromptRequested();
}
