#include "features/leftovers/GameLeftovers.h"

#include "features/core/ProcessProbes.h"
#include "features/leftovers/LeftoverCleanRun.h"
#include "features/leftovers/LeftoverClassification.h"
#include "features/leftovers/LeftoverRequests.h"
#include "features/leftovers/LeftoverScanRun.h"
#include "features/leftovers/MachineLeftoverDisk.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/WindowsProgram.h"

#include <QDesktopServices>
#include <QProcess>
#include <QThread>

#include <algorithm>

GameLeftovers::GameLeftovers(QObject *parent)
    : QObject(parent)
    , m_gameActive([] { return false; })
    , m_otherWork([] { return false; })
{
}

GameLeftovers::~GameLeftovers()
{
    m_cancel = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
}

void GameLeftovers::setGameActiveCheck(std::function<bool()> check)
{
    m_gameActive = check ? std::move(check) : [] { return false; };
}

void GameLeftovers::setOtherWorkCheck(std::function<bool()> check)
{
    m_otherWork = check ? std::move(check) : [] { return false; };
}

void GameLeftovers::startWorker(std::function<void()> job, const QString &state)
{
    m_cancel = false;
    m_worker = QThread::create(std::move(job));
    connect(m_worker, &QThread::finished, this, &GameLeftovers::onWorkerFinished);
    m_state = state;
    if (!progressUnchanged(m_progress, 0)) {
        m_progress = 0;
        emit progressChanged();
    }
    m_worker->start(QThread::LowPriority);
    emit changed();
}

void GameLeftovers::postProgress(double value)
{
    QMetaObject::invokeMethod(this, [this, value] { updateProgress(value); }, Qt::QueuedConnection);
}

void GameLeftovers::updateProgress(double value)
{
    if (progressUnchanged(m_progress, value))
        return;
    m_progress = value;
    emit progressChanged();
}

void GameLeftovers::scan()
{
    if (m_worker) {
        if (m_state == QLatin1String("cleaning"))
            m_rescanAfterClean = true;
        return;
    }
    const SteamLeftovers::ScanPaths paths = SteamLeftovers::resolveScanPaths();
    startWorker(
        [this, paths] {
            const SteamLeftovers::ScanResult result = SteamLeftovers::runScan(
                paths, &m_cancel, [this](double value) { postProgress(value); }, SteamLeftovers::machineTools());
            QMetaObject::invokeMethod(this, [this, result] { deliverScan(result); }, Qt::QueuedConnection);
        },
        QStringLiteral("scanning"));
}

void GameLeftovers::deliverScan(const SteamLeftovers::ScanResult &result)
{
    if (result.cancelled)
        return;
    m_entries = result.entries;
    m_groups = result.groups;
    m_summary = result.summary;
    m_summary.insert(QStringLiteral("error"), result.error);
    m_state = result.state;
    m_scanned = true;
    emit changed();
}

QString GameLeftovers::clean(const QStringList &ids, bool foldersConfirmed)
{
    // Each check is asked only when every check before it let the request through.
    CleanRequestFacts facts;
    facts.workerRunning = m_worker != nullptr;
    facts.otherWork = !facts.workerRunning && m_otherWork();
    facts.gameActive = !facts.workerRunning && !facts.otherWork && m_gameActive();
    const QList<SteamLeftovers::Entry> selected = selectCleanEntries(m_entries, ids);
    facts.selectedEntries = selected.size();
    facts.folderSelected = std::any_of(selected.cbegin(), selected.cend(), [](const SteamLeftovers::Entry &entry) {
        return entry.kind == QLatin1String("folder");
    });
    facts.foldersConfirmed = foldersConfirmed;
    QString code = judgeCleanRequest(facts);
    if (code.isEmpty()) {
        facts.steamRunning = steamRunning();
        code = judgeCleanRequest(facts);
    }
    if (!code.isEmpty()) {
        const QVariantMap refusal = cleanRefusalResult(code);
        if (!refusal.isEmpty()) {
            m_lastResult = refusal;
            emit changed();
        }
        return code;
    }

    SteamLeftovers::CleanConfig config;
    config.steamRoot = SteamLeftovers::resolveScanPaths().steamRoot;
    m_lastResult.clear();
    startWorker(
        [this, selected, config] {
            const QVariantMap outcome = SteamLeftovers::runClean(
                selected, config, &m_cancel, [this](double value) { postProgress(value); }, SteamLeftovers::machineTools());
            QMetaObject::invokeMethod(this, [this, outcome] { deliverClean(outcome); }, Qt::QueuedConnection);
        },
        QStringLiteral("cleaning"));
    return {};
}

void GameLeftovers::deliverClean(const QVariantMap &outcome)
{
    m_lastResult = outcome;
    // Whatever the run did, what is left on disk has changed.
    m_rescanAfterClean = true;
    emit changed();
}

void GameLeftovers::onWorkerFinished()
{
    if (!m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Results are posted before the thread ends, so a delivered one has set the state already.
    if (m_state == QLatin1String("scanning") || m_state == QLatin1String("cleaning"))
        m_state = m_scanned ? QStringLiteral("ready") : QStringLiteral("idle");
    emit changed();
    if (m_rescanAfterClean) {
        m_rescanAfterClean = false;
        scan();
    }
}

void GameLeftovers::cancel()
{
    if (m_worker)
        m_cancel = true;
}

bool GameLeftovers::steamRunning() const
{
    return anyProcessRunning(steamProcessNames());
}

bool GameLeftovers::openFolder(const QString &id)
{
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&](const SteamLeftovers::Entry &candidate) { return candidate.path == id; });
    if (entry == m_entries.cend())
        return false;
    if (!validateLeftoverPath(*SteamLeftovers::machineTools().disk, entry->library, entry->path))
        return false;
    const QString arguments = explorerArguments(*entry);
    if (arguments.isEmpty())
        return false;
    const QString windows = platform::systemInfo().knownFolder(platform::KnownFolder::Windows);
    if (windows.isEmpty())
        return false;
    QProcess explorer;
    platform::WindowsProgram::setUp(explorer, windows + QStringLiteral("/explorer.exe"), {}, arguments);
    return explorer.startDetached();
}

bool GameLeftovers::openStorePage(int appid)
{
    const QUrl url = storePageUrl(appid);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void GameLeftovers::dismissResult()
{
    if (m_lastResult.isEmpty())
        return;
    m_lastResult.clear();
    emit changed();
}
