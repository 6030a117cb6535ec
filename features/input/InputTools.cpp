#include "features/input/InputTools.h"

#include "platform/Clock.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/Processes.h"
#include "features/input/PollingStats.h"
#include "features/input/RawInputWorker.h"
#include "features/input/SettingsStore.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIdleLimitMs = 30000;
constexpr double kLiveWindowMs = 500;
constexpr double kLiveStaleMs = 150;
constexpr double kMaxReactionMs = 60000;

const QString kBestKey = QStringLiteral("playerTools/reactionBestMs");
const QString kAverageKey = QStringLiteral("playerTools/reactionLastAverageMs");

double now()
{
    return platform::clock().performanceCounterMs();
}

bool reactionValue(double value)
{
    return std::isfinite(value) && value > 0 && value <= kMaxReactionMs;
}

double storedReaction(const SettingsFile &settings, const QString &key)
{
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    return ok && reactionValue(value) ? value : -1;
}

double tenth(double value)
{
    return std::round(value * 10.0) / 10.0;
}

// Windows hands a program in the background only about 125 raw reports a second.
bool inForeground()
{
    const std::optional<platform::WindowInfo> front = platform::desktop().foregroundWindow();
    return front && front->processId == platform::HostProcesses::currentProcessId();
}

} // namespace

InputTools::InputTools(QObject *parent)
    : QObject(parent)
{
    m_tick.setInterval(250);
    connect(&m_tick, &QTimer::timeout, this, &InputTools::onTick);
    const SettingsFile settings(settingsStorePath());
    m_reactionBestMs = storedReaction(settings, kBestKey);
    m_reactionLastAverageMs = storedReaction(settings, kAverageKey);
    publishMouseTest(now());
}

InputTools::~InputTools()
{
    m_worker.reset();
}

double InputTools::nowMs() const
{
    return now();
}

void InputTools::startMouseTest()
{
    if (m_worker)
        return;
    const double start = now();
    m_deviceTimes.clear();
    m_hasData = false;
    m_virtualReports = 0;
    m_stopReason.clear();
    m_lastActivityMs = start;
    m_foreground = inForeground();

    auto worker = std::make_unique<Worker>();
    Worker *shared = worker.get();
    worker->thread = QThread::create([shared] { shared->run(); });
    worker->thread->setObjectName(QStringLiteral("PacefireRawInputProbe"));
    // Only a thread that really started ever answers the set-up handshake.
    if (platform::processes().startThread(*worker->thread, QThread::HighestPriority))
        worker->started.acquire();
    if (worker->ok) {
        m_worker = std::move(worker);
        m_tick.start();
    } else {
        m_stopReason = QStringLiteral("failed");
    }
    publishMouseTest(start);
    emit mouseTestChanged();
}

void InputTools::stopMouseTest()
{
    if (m_worker)
        finishMouseTest(QString());
}

void InputTools::onTick()
{
    const double t = now();
    collectReports(t);
    if (t - m_lastActivityMs >= kIdleLimitMs) {
        finishMouseTest(QStringLiteral("idle"));
        return;
    }
    publishMouseTest(t);
    emit mouseTestChanged();
}

void InputTools::collectReports(double t)
{
    m_worker->spare.clear();
    {
        QMutexLocker locker(&m_worker->mutex);
        m_worker->reports.swap(m_worker->spare);
    }
    m_virtualReports = m_worker->virtualCount;
    const bool foreground = inForeground();
    // A batch from the background, or the first one after coming back, holds throttled reports.
    if (foreground && m_foreground) {
        for (const RawReport &report : std::as_const(m_worker->spare)) {
            appendPollingTimestamp(m_deviceTimes[report.device], report.timestampMs);
            m_activeDevice = report.device;
            m_hasData = true;
        }
        if (!m_worker->spare.isEmpty())
            m_lastActivityMs = t;
    }
    m_foreground = foreground;
}

void InputTools::publishMouseTest(double t)
{
    static const QList<double> none;
    const QList<double> &active = m_hasData ? m_deviceTimes.value(m_activeDevice) : none;
    const PollingStats stats = computePollingStats(active);
    double live = 0;
    if (m_worker && !active.isEmpty() && t - active.last() <= kLiveStaleMs) {
        const auto from = std::find_if(active.cbegin(), active.cend(), [&](double time) { return time >= t - kLiveWindowMs; });
        const PollingStats recent = computePollingStats(QList<double>(from, active.cend()));
        if (recent.intervals >= 5)
            live = recent.averageHz;
    }
    int rate = 0;
    if (stats.ready)
        rate = stats.peakHz > 0 ? snapPollingRate(stats.peakHz) : snapPollingRate(stats.averageHz);
    m_mouseTest = {
        {QStringLiteral("running"), m_worker != nullptr},
        {QStringLiteral("live"), live},
        {QStringLiteral("liveRate"), snapPollingRate(live)},
        {QStringLiteral("moving"), live > 0},
        {QStringLiteral("average"), stats.ready ? stats.averageHz : 0.0},
        {QStringLiteral("peak"), stats.ready ? stats.peakHz : 0.0},
        {QStringLiteral("jitter"), stats.ready ? stats.jitterMs : 0.0},
        {QStringLiteral("rate"), rate},
        {QStringLiteral("samples"), int(stats.samples)},
        {QStringLiteral("ready"), stats.ready},
        {QStringLiteral("progress"), std::min({1.0, stats.totalMs / 1000.0, stats.intervals / 100.0})},
        {QStringLiteral("background"), m_worker != nullptr && !m_foreground},
        {QStringLiteral("virtualReports"), qulonglong(m_virtualReports)},
        {QStringLiteral("stopReason"), m_stopReason},
    };
}

void InputTools::finishMouseTest(const QString &reason)
{
    m_tick.stop();
    m_worker->stop();
    m_worker->thread->wait();
    delete std::exchange(m_worker->thread, nullptr);
    const double t = now();
    collectReports(t);
    m_worker.reset();
    m_stopReason = reason;
    publishMouseTest(t);
    emit mouseTestChanged();
}

void InputTools::saveReactionResult(double averageMs, double bestRoundMs)
{
    if (!reactionValue(averageMs) || !reactionValue(bestRoundMs))
        return;
    m_reactionLastAverageMs = tenth(averageMs);
    if (m_reactionBestMs < 0 || bestRoundMs < m_reactionBestMs)
        m_reactionBestMs = tenth(bestRoundMs);
    SettingsFile settings(settingsStorePath());
    settings.setValue(kBestKey, m_reactionBestMs);
    settings.setValue(kAverageKey, m_reactionLastAverageMs);
    settings.sync();
    emit reactionChanged();
}

void InputTools::resetReactionResults()
{
    m_reactionBestMs = -1;
    m_reactionLastAverageMs = -1;
    SettingsFile settings(settingsStorePath());
    settings.remove(kBestKey);
    settings.remove(kAverageKey);
    settings.sync();
    emit reactionChanged();
}
