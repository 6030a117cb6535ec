#include "features/cleaning/CleaningController.h"

#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanRunDriver.h"
#include "features/cleaning/CleanSizeScan.h"
#include "features/cleaning/CleaningSchedule.h"
#include "features/core/AppContext.h"
#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/core/UnsavedRecordText.h"
#include "platform/statefile/SettingsFile.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kDriverSeenKey = QStringLiteral("cleaning/gpuDriverSeen");

} // namespace

CleaningController::CleaningController(AppContext &context, std::function<void()> startFeedbackPrompt)
    : m_context(context)
    , m_shader(context.settings().value(kDriverSeenKey).toString())
{
    m_run = new CleanRunDriver(runHost(std::move(startFeedbackPrompt)), this);
    m_schedule = std::make_unique<CleaningSchedule>(m_context, *m_run);
    Backend *facade = &m_context.facade();
    connect(m_run, &CleanRunDriver::cleanWorkingChanged, facade, &Backend::cleanWorkingChanged);
    connect(m_run, &CleanRunDriver::cleanedMbChanged, facade, &Backend::cleanedMbChanged);
    connect(m_run, &CleanRunDriver::cleanProgressChanged, facade, &Backend::cleanProgressChanged);
    connect(m_run, &CleanRunDriver::currentCleaningItemChanged, facade, &Backend::currentCleaningItemChanged);
    connect(m_run, &CleanRunDriver::cleanStep, facade, &Backend::cleanStep);
    connect(m_run, &CleanRunDriver::confirmCleanDownloadsRequested, facade, &Backend::confirmCleanDownloadsRequested);
    connect(m_run, &CleanRunDriver::notificationReady, this, [this](const QString &message, const QString &type, const QStringList &fullFolders) {
        // The summary tells a full disk for the whole run: what the files written meanwhile met
        // on that disk is not told again.
        for (const QString &folder : fullFolders)
            m_context.claimCause(UnsavedRecordText::causeKey(UnsavedRecordText::Cause::DiskFull, folder));
        // The message is a code or a sentence already in the user's language: both texts alike.
        m_context.notifyUser(message, message, type);
    });

    // A run that waits for the Downloads confirmation closes no gate: it has changed nothing.
    m_context.busy().add(QStringLiteral("cleaning"), BusyGate::SystemChange | BusyGate::AutomaticTasks | BusyGate::OtherServices,
                         [this] { return m_run->cleanWorking(); });
}

CleaningController::~CleaningController()
{
    m_scanCancel->store(true);
    if (m_scanWatcher) {
        m_scanWatcher->disconnect(this);
        m_scanWatcher->waitForFinished();
    }
    // The run driver, a child, cancels and awaits its own item as it goes.
}

void ControllerDeleter::operator()(CleaningController *controller) const
{
    delete controller;
}

CleanRunHost CleaningController::runHost(std::function<void()> startFeedbackPrompt)
{
    Backend &facade = m_context.facade();
    CleanRunHost host;
    host.warnIfExternalWorkRunning = [&facade] { return facade.warnIfExternalWorkRunning(); };
    host.externalWorkRunning = [this] { return m_context.busy().active(QStringLiteral("outsideWork")); };
    host.gameOrFullScreenAppActive = [&facade] { return facade.gameOrFullScreenAppActive(); };
    host.elevated = [&facade] { return facade.isAdmin(); };
    host.appendAuditLog = [this](const QString &category, const QString &message) { m_context.appendAuditLog(category, message); };
    host.trackEvent = [this](const QString &event, const QString &item) { m_context.trackEvent(event, item); };
    host.english = [&facade] { return facade.appLanguage() == QLatin1String("en"); };
    host.formatSize = [&facade](double mb) { return facade.formatSize(mb); };
    host.shownFolder = [](const QString &folder) { return UnsavedRecordText::shownFolder(folder); };
    host.shaderResetSuggested = [this] { return m_shader.suggested(); };
    host.dismissShaderResetSuggestion = [this] { dismissShaderResetSuggestion(); };
    host.startFeedbackPrompt = std::move(startFeedbackPrompt);
    host.requestSizeScan = [this] { refreshSizes(); };
    return host;
}

QVariantMap CleaningController::catalogue() const
{
    if (!m_catalogue)
        m_catalogue = buildCleanCatalogueMap();
    return *m_catalogue;
}

void CleaningController::refreshSizes()
{
    // No scan starts once the program is quitting.
    if (m_scanCancel->load())
        return;
    if (m_scanQueue.request() == CleanScanQueue::Request::Queued)
        return;
    emit m_context.facade().cleaningScanningChanged();
    startScan();
}

void CleaningController::startScan()
{
    if (!m_scanQueue.start())
        return;
    m_scanWatcher = new QFutureWatcher<CleanScanResult>(this);
    connect(m_scanWatcher, &QFutureWatcher<CleanScanResult>::finished, this, &CleaningController::onScanFinished);
    const bool elevated = m_context.facade().isAdmin();
    const std::shared_ptr<std::atomic<bool>> cancel = m_scanCancel;
    m_scanWatcher->setFuture(QtConcurrent::run([elevated, cancel] { return scanCleanSizes(elevated, cancel.get()); }));
}

void CleaningController::onScanFinished()
{
    const CleanScanResult result = m_scanWatcher->result();
    m_scanWatcher->deleteLater();
    m_scanWatcher = nullptr;

    Backend &facade = m_context.facade();
    if (!result.cancelled) {
        m_sizes = result.sizes;
        m_locationSizes = result.locationSizes;
        m_itemLocations = result.itemLocations;
        emit facade.cleanSizesChanged();
        const bool changed = m_shader.scanCompleted(result.gpuDriver);
        if (m_shader.takeSeenChanged())
            m_context.settings().setValue(kDriverSeenKey, m_shader.seen());
        if (changed)
            emit facade.shaderResetSuggestedChanged();
    }
    if (m_scanQueue.finished(m_scanCancel->load()) == CleanScanQueue::Finish::StartAgain)
        startScan();
    else
        emit facade.cleaningScanningChanged();
}

double CleaningController::selectionMb(const QStringList &names) const
{
    return cleanSelectionMb(names, m_itemLocations, m_locationSizes);
}

double CleaningController::selectionTrashMb(const QStringList &names) const
{
    return cleanSelectionTrashMb(names, m_itemLocations, m_locationSizes);
}

void CleaningController::dismissShaderResetSuggestion()
{
    const bool changed = m_shader.dismiss();
    if (m_shader.takeSeenChanged())
        m_context.settings().setValue(kDriverSeenKey, m_shader.seen());
    if (changed)
        emit m_context.facade().shaderResetSuggestedChanged();
}

void CleaningController::shutDown()
{
    m_scanCancel->store(true);
    m_run->stopForQuit();
}
