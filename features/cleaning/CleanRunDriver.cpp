#include "features/cleaning/CleanRunDriver.h"

#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanRunSummary.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString kDownloads = QStringLiteral("Folder Pobrane");

bool ask(const std::function<bool()> &check)
{
    return check && check();
}

void call(const std::function<void()> &action)
{
    if (action)
        action();
}

} // namespace

CleanRunDriver::CleanRunDriver(CleanRunHost host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_stepTimer(new QTimer(this))
{
    if (!m_host.cleanItem)
        m_host.cleanItem = cleanOneItem;
    m_stepTimer->setInterval(m_host.stepInterval);
    connect(m_stepTimer, &QTimer::timeout, this, &CleanRunDriver::onCleanStep);
}

CleanRunDriver::~CleanRunDriver()
{
    if (m_cancel)
        m_cancel->store(true);
    if (m_watcher)
        m_watcher->waitForFinished();
}

double CleanRunDriver::cleanProgress() const
{
    if (m_queue.isEmpty())
        return 0.0;
    const double fraction = double(m_doneCount) / double(m_queue.size());
    return fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
}

void CleanRunDriver::cleanSystemChecked(const QVariantList &items, const QVariantList &checked)
{
    QStringList names;
    const qsizetype pairs = std::min(items.size(), checked.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        if (checked.at(i).toBool())
            names.append(items.at(i).toString());
    }
    requestClean(names, false);
}

bool CleanRunDriver::requestClean(const QStringList &names, bool scheduled)
{
    if (!scheduled) {
        // Any new request from the page drops a run that waited for the Downloads confirmation.
        m_pending = false;
        if (m_working || ask(m_host.warnIfExternalWorkRunning))
            return false;
    } else if (m_pending || m_working || ask(m_host.externalWorkRunning)) {
        return false;
    }

    const auto &catalogue = cleanCatalogueTable();
    QStringList accepted;
    for (const QString &name : names) {
        if (!catalogue.contains(name) || accepted.contains(name))
            continue;
        if (scheduled && !isUnattendedCleanItem(name))
            continue;
        accepted.append(name);
    }
    if (accepted.isEmpty()) {
        if (!scheduled)
            emit notificationReady(QStringLiteral("clean_nothing_selected"), QStringLiteral("warning"), {});
        return false;
    }
    // The Downloads folder goes last: it is the only item that asks the user first, and the one
    // most likely to be stopped for want of Recycle Bin room.
    if (accepted.removeAll(kDownloads) > 0)
        accepted.append(kDownloads);
    m_queue = accepted;
    m_scheduledRun = scheduled;

    if (!scheduled && accepted.contains(kDownloads)) {
        m_pending = true;
        QVariantList items;
        QVariantList checked;
        for (const QString &name : std::as_const(accepted)) {
            items.append(name);
            checked.append(true);
        }
        emit confirmCleanDownloadsRequested(items, checked);
        return true;
    }
    beginClean();
    return m_working;
}

void CleanRunDriver::startClean()
{
    if (!m_pending)
        return;
    m_pending = false;
    if (ask(m_host.warnIfExternalWorkRunning))
        return;
    beginClean();
}

void CleanRunDriver::cancelPendingClean()
{
    if (!m_pending || m_working)
        return;
    m_pending = false;
    m_queue.clear();
    emit cleanProgressChanged();
}

void CleanRunDriver::cancelCleaning()
{
    if (!m_working || m_cancelling)
        return;
    m_cancelling = true;
    if (m_cancel)
        m_cancel->store(true);
    m_stepTimer->stop();
    emit cleanProgressChanged();
    // With an item in flight, its result ends the run once its own outcome has counted.
    if (!m_watcher)
        finishCleaning(true);
}

void CleanRunDriver::stopForQuit()
{
    m_quitting = true;
    if (m_cancel)
        m_cancel->store(true);
    m_stepTimer->stop();
}

void CleanRunDriver::beginClean()
{
    if (m_quitting || m_working || m_queue.isEmpty())
        return;
    if (m_host.trackEvent)
        m_host.trackEvent(QStringLiteral("cleaning_started"), QString());
    ++m_runId;
    m_working = true;
    m_cancelling = false;
    m_elevated = ask(m_host.elevated);
    // A task of an earlier run keeps watching the flag it was given.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_cleanedMb = 0;
    m_trashedMb = 0;
    m_nextIndex = 0;
    m_doneCount = 0;
    m_notes.clear();
    emit cleanWorkingChanged();
    emit cleanedMbChanged();
    emit cleanProgressChanged();
    m_stepTimer->start();
}

void CleanRunDriver::onCleanStep()
{
    if (m_watcher || !m_working || m_quitting)
        return;
    if (m_cancelling) {
        finishCleaning(true);
        return;
    }
    if (m_nextIndex >= m_queue.size()) {
        finishCleaning(false);
        return;
    }
    const int index = m_nextIndex++;
    const QString name = m_queue.at(index);
    m_currentItem = name;
    emit currentCleaningItemChanged();

    CleanRunContext context;
    context.elevated = m_elevated;
    context.cancel = m_cancel;
    const auto entry = cleanCatalogueTable().constFind(name);
    context.gameActive = entry != cleanCatalogueTable().constEnd() && entry->shader && ask(m_host.gameOrFullScreenAppActive);

    auto *watcher = new QFutureWatcher<CleanItemResult>(this);
    m_watcher = watcher;
    const int runId = m_runId;
    connect(watcher, &QFutureWatcher<CleanItemResult>::finished, this,
            [this, watcher, index, name, runId] { handleItemResult(watcher, index, name, runId); });
    watcher->setFuture(QtConcurrent::run(m_host.cleanItem, name, context));
}

void CleanRunDriver::handleItemResult(QFutureWatcher<CleanItemResult> *watcher, int index, const QString &name, int runId)
{
    const CleanItemResult result = watcher->result();
    if (m_watcher == watcher)
        m_watcher = nullptr;
    watcher->deleteLater();

    // Every item leaves its audit line, also one whose run is over.
    if (m_host.appendAuditLog)
        m_host.appendAuditLog(QStringLiteral("clean:%1").arg(name), cleanAuditMessage(result));
    if (runId != m_runId || !m_working)
        return;

    m_cleanedMb += result.freedMb;
    m_trashedMb += result.trashedMb;
    m_notes.append(cleanNotesOf(name, result));
    ++m_doneCount;
    emit cleanedMbChanged();
    emit cleanProgressChanged();
    emit cleanStep(index, true);
    if (m_host.trackEvent)
        m_host.trackEvent(QStringLiteral("cleaning_item"), name);

    if (m_quitting)
        return;
    if (m_cancelling || result.cancelled)
        finishCleaning(true);
    else
        QTimer::singleShot(0, this, &CleanRunDriver::onCleanStep);
}

void CleanRunDriver::finishCleaning(bool cancelled)
{
    m_stepTimer->stop();
    m_working = false;
    m_cancelling = false;
    m_currentItem.clear();
    emit cleanWorkingChanged();
    emit currentCleaningItemChanged();
    emit cleanProgressChanged();
    if (m_host.trackEvent)
        m_host.trackEvent(cancelled ? QStringLiteral("cleaning_cancelled") : QStringLiteral("cleaning_finished"), QString());

    CleanRunTotals totals;
    totals.cancelled = cancelled;
    totals.scheduled = m_scheduledRun;
    totals.cleanedMb = m_cleanedMb;
    totals.trashedMb = m_trashedMb;
    totals.notes = m_notes;
    totals.queue = m_queue;
    totals.shaderResetSuggested = ask(m_host.shaderResetSuggested);
    totals.english = ask(m_host.english);
    totals.formatSize = m_host.formatSize;
    totals.shownFolder = m_host.shownFolder;
    const CleanRunSummary summary = summarizeCleanRun(totals);
    if (summary.startFeedbackPrompt)
        call(m_host.startFeedbackPrompt);
    if (summary.dismissShaderSuggestion)
        call(m_host.dismissShaderResetSuggestion);
    emit notificationReady(summary.message, summary.type, summary.fullFolders);
    call(m_host.requestSizeScan);
}
