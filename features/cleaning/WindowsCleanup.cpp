#include "features/cleaning/WindowsCleanup.h"

#include "features/cleaning/CleanupHandlerCatalogue.h"
#include "features/cleaning/WindowsCleanupShared.h"
#include "features/cleaning/WindowsCleanupWorker.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "platform/statefile/SettingsFile.h"

#include <QSet>
#include <QTimer>

#include <cmath>

namespace {

const QString kVolumeCaches = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches");
const QString kCollapsedKey = QStringLiteral("windowsCleanup/collapsed");

// The subkeys of VolumeCaches that name a handler: a default value that is a non-empty string.
// Names are read into a buffer of 256 characters; the first that does not fit ends the listing,
// as any failure of the enumeration does.
QStringList installedHandlerNames()
{
    platform::Registry &registry = platform::registry();
    QStringList subKeys;
    if (registry.enumSubKeys(platform::RegHive::LocalMachine, kVolumeCaches, &subKeys) != platform::win32::Success)
        return {};
    QStringList names;
    for (const QString &name : std::as_const(subKeys)) {
        if (name.size() >= 256)
            break;
        platform::RegValue value;
        if (registry.queryValue(platform::RegHive::LocalMachine, kVolumeCaches + QLatin1Char('\\') + name, QString(), &value)
            != platform::win32::Success)
            continue;
        if ((value.type == platform::RegType::Sz || value.type == platform::RegType::ExpandSz) && !value.toString().isEmpty())
            names.append(name);
    }
    return names;
}

bool readCollapsed(const SettingsFile &settings)
{
    const QVariant stored = settings.value(kCollapsedKey);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // An INI file gives text back: only a stored boolean counts.
    return stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

const QStringList &purgeOutcomes()
{
    static const QStringList outcomes = {QStringLiteral("purged"),        QStringLiteral("purgeFailed"),
                                         QStringLiteral("purgeCancelled"), QStringLiteral("purgeTimeout"),
                                         QStringLiteral("nothing"),       QStringLiteral("purgeSkipped")};
    return outcomes;
}

qint64 roundHalfUp(double value)
{
    return qint64(std::floor(value + 0.5));
}

} // namespace

QVariantMap purgeResultMap(const QList<WindowsCleanup::Item> &items, const QStringList &runIds, qint64 measuredBytes,
                           bool wasCancelled, bool stillRunning)
{
    static const char *const countKeys[] = {"purged", "failed", "cancelled", "timedOut", "nothing", "skipped"};
    int counts[6] = {};
    double reported = 0;
    bool anyReported = false;
    QVariantList counted;
    QSet<QString> seen;
    for (const QString &id : runIds) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const auto item = std::find_if(items.begin(), items.end(), [&](const WindowsCleanup::Item &i) { return i.id == id; });
        if (item == items.end())
            continue;
        const qsizetype outcome = purgeOutcomes().indexOf(item->state);
        if (outcome < 0)
            continue;
        ++counts[outcome];
        if (item->reportedBytes >= 0) {
            reported += double(item->reportedBytes);
            anyReported = true;
        }
        counted.append(QVariantMap{{QStringLiteral("id"), item->id},
                                   {QStringLiteral("state"), item->state},
                                   {QStringLiteral("freedBytes"), double(item->freedBytes)},
                                   {QStringLiteral("reportedBytes"), double(item->reportedBytes)}});
    }
    QVariantMap result;
    for (int i = 0; i < 6; ++i)
        result.insert(QLatin1String(countKeys[i]), counts[i]);
    result.insert(QStringLiteral("reportedBytes"), anyReported ? reported : -1.0);
    result.insert(QStringLiteral("measuredBytes"), double(measuredBytes));
    result.insert(QStringLiteral("wasCancelled"), wasCancelled);
    result.insert(QStringLiteral("stillRunning"), stillRunning);
    result.insert(QStringLiteral("items"), counted);
    return result;
}

// Posts from the worker and handler threads: queued on the service while it lives, dropped once
// its destructor has cleared the owner (a post already queued dies with the object).

void WindowsCleanup::Shared::postJobProgress(qint32 generation, qint32 index, qint32 count, const QString &id)
{
    std::lock_guard lock(mutex);
    if (WindowsCleanup *target = owner) {
        QMetaObject::invokeMethod(
            target, [target, generation, index, count, id] { target->applyJobProgress(generation, index, count, id); },
            Qt::QueuedConnection);
    }
}

void WindowsCleanup::Shared::postItemUpdate(qint32 generation, const QString &id, const QString &state, qint64 bytes,
                                            qint64 freedBytes, qint64 reportedBytes, double fraction)
{
    std::lock_guard lock(mutex);
    if (WindowsCleanup *target = owner) {
        QMetaObject::invokeMethod(
            target,
            [target, generation, id, state, bytes, freedBytes, reportedBytes, fraction] {
                target->applyItemUpdate(generation, id, state, bytes, freedBytes, reportedBytes, fraction);
            },
            Qt::QueuedConnection);
    }
}

void WindowsCleanup::Shared::postRunFinished(qint32 generation, bool purge, bool cancelled, qint64 measuredBytes)
{
    std::lock_guard lock(mutex);
    if (WindowsCleanup *target = owner) {
        QMetaObject::invokeMethod(
            target, [target, generation, purge, cancelled, measuredBytes] { target->finishRun(generation, purge, cancelled, measuredBytes); },
            Qt::QueuedConnection);
    }
}

void WindowsCleanup::Shared::postAbandonedPurgeEnded()
{
    std::lock_guard lock(mutex);
    if (WindowsCleanup *target = owner)
        QMetaObject::invokeMethod(target, [target] { target->onAbandonedPurgeEnded(); }, Qt::QueuedConnection);
}

void postItemUpdate(const std::shared_ptr<WindowsCleanup::Shared> &shared, qint32 generation, const QString &id,
                    const QString &state, qint64 bytes, qint64 reportedBytes, double fraction)
{
    shared->postItemUpdate(generation, id, state, bytes, -2, reportedBytes, fraction);
}

WindowsCleanup::WindowsCleanup(QObject *parent)
    : WindowsCleanup(WindowsCleanupConfig(), parent)
{
}

WindowsCleanup::WindowsCleanup(const WindowsCleanupConfig &config, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_blocker([] { return QString(); })
    , m_config(config)
    , m_settings(windowsCleanupSettingsPath())
{
    if (!m_config.startThread)
        m_config.startThread = WindowsCleanupConfig::startDetachedThread;
    m_elevated = platform::systemInfo().isElevated();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = this;
    }
    for (const KnownHandler &handler : listCleanupHandlers(installedHandlerNames())) {
        Item item;
        item.key = handler.key;
        item.id = handler.id;
        item.icon = handler.icon;
        item.risk = handler.risk;
        m_items.append(item);
    }
    m_volume = systemVolumeRoot().left(2);
    m_collapsed = readCollapsed(m_settings);
}

WindowsCleanup::~WindowsCleanup()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    m_shared->shutdown.store(true);
    if (m_run)
        m_run->cancel.store(true);
    // Every thread the service started is given its end and waited for: a scan's as well as a
    // purge's worker, and each handler thread, given-up ones included, until it lets its handler
    // go. None of them then reaches the machine after the service, which the program destroys
    // just before the machine itself.
    const auto deadline = std::chrono::steady_clock::now() + m_config.shutdownWait;
    bool stillRunning = false;
    if (m_run) {
        std::unique_lock lock(m_run->mutex);
        stillRunning = !m_run->cv.wait_until(lock, deadline, [this] { return m_run->finished; });
    }
    if (!stillRunning) {
        std::unique_lock lock(m_shared->liveMutex);
        stillRunning = !m_shared->liveCv.wait_until(lock, deadline, [this] { return m_shared->liveKeys.isEmpty(); });
    }
    if (!stillRunning) {
        std::unique_lock lock(m_shared->abandonMutex);
        stillRunning = !m_shared->abandonCv.wait_until(lock, deadline, [this] { return m_shared->abandonedPurges.load() == 0; });
    }
    if (stillRunning)
        qWarning("WindowsCleanup: a Disk Cleanup handler is still running at exit");
}

void WindowsCleanup::setBlockerCheck(std::function<QString()> check)
{
    m_blocker = check ? std::move(check) : [] { return QString(); };
}

int WindowsCleanup::abandonedPurges() const
{
    return m_shared->abandonedPurges.load();
}

QVariantList WindowsCleanup::items() const
{
    QVariantList list;
    for (const Item &item : m_items) {
        const QString risk = item.risk == 0 ? QStringLiteral("safe") : item.risk == 1 ? QStringLiteral("caution") : QStringLiteral("danger");
        list.append(QVariantMap{{QStringLiteral("id"), item.id},
                                {QStringLiteral("key"), item.key},
                                {QStringLiteral("icon"), item.icon},
                                {QStringLiteral("risk"), risk},
                                {QStringLiteral("defaultChecked"), item.risk == 0},
                                {QStringLiteral("state"), item.state},
                                {QStringLiteral("lastScanState"), item.lastScanState},
                                {QStringLiteral("bytes"), double(item.bytes)},
                                {QStringLiteral("freedBytes"), double(item.freedBytes)},
                                {QStringLiteral("reportedBytes"), double(item.reportedBytes)},
                                {QStringLiteral("fraction"), item.fraction}});
    }
    return list;
}

QString WindowsCleanup::phase() const
{
    switch (m_phase) {
    case Scanning:
        return QStringLiteral("scanning");
    case Scanned:
        return QStringLiteral("scanned");
    case Purging:
        return QStringLiteral("purging");
    case Purged:
        return QStringLiteral("purged");
    default:
        return QStringLiteral("idle");
    }
}

bool WindowsCleanup::purgeAlive() const
{
    return m_phase == Purging || abandonedPurges() > 0;
}

void WindowsCleanup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_settings.setValue(kCollapsedKey, collapsed);
    m_settings.sync();
    emit collapsedChanged();
}

void WindowsCleanup::refuse(const QString &code)
{
    if (m_statusCode == code)
        return;
    m_statusCode = code;
    emit stateChanged();
}

bool WindowsCleanup::scan()
{
    if (m_items.isEmpty()) {
        refuse(QStringLiteral("noHandlers"));
        return false;
    }
    if (busy()) {
        refuse(QStringLiteral("busy"));
        return false;
    }
    // Only a game stops a scan: it reads and changes nothing.
    if (m_blocker() == QLatin1String("game")) {
        refuse(QStringLiteral("game"));
        return false;
    }
    if (abandonedPurges() > 0) {
        m_rescanPending = true;
        refuse(QStringLiteral("previousStillRunning"));
        return false;
    }
    m_phase = Scanning;
    m_cancelling = false;
    QStringList ids;
    for (const Item &item : std::as_const(m_items))
        ids.append(item.id);
    startWorker(false, ids);
    return true;
}

bool WindowsCleanup::purge(const QStringList &ids, bool confirmed)
{
    QStringList taken;
    for (const QString &id : ids) {
        const auto item = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Item &i) { return i.id == id; });
        if (item == m_items.cend()) {
            refuse(QStringLiteral("unknownItem"));
            return false;
        }
        if (!taken.contains(id) && isSelectableState(item->state))
            taken.append(id);
    }
    if (busy()) {
        refuse(QStringLiteral("busy"));
        return false;
    }
    const QString blocker = m_blocker();
    QString refusal;
    if (!m_elevated)
        refusal = QStringLiteral("needsAdmin");
    else if (!m_scanned)
        refusal = QStringLiteral("notScanned");
    else if (!blocker.isEmpty())
        refusal = blocker;
    else if (taken.isEmpty())
        refusal = QStringLiteral("nothingSelected");
    else if (!confirmed)
        refusal = QStringLiteral("confirm");
    else if (abandonedPurges() > 0)
        refusal = QStringLiteral("previousStillRunning");
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    m_cancelling = false;
    m_phase = Purging;
    startWorker(true, taken);
    return true;
}

bool WindowsCleanup::purge(const QStringList &ids)
{
    return purge(ids, false);
}

void WindowsCleanup::cancel()
{
    if (!busy() || m_cancelling)
        return;
    m_cancelling = true;
    if (m_run)
        m_run->cancel.exchange(true);
    emit stateChanged();
}

QString WindowsCleanup::purgeBlocker() const
{
    return m_blocker();
}

QString WindowsCleanup::formatBytes(double bytes) const
{
    if (bytes < 0)
        return QStringLiteral("-");
    if (bytes < 1024)
        return QString::number(qint64(bytes)) + QStringLiteral(" B");
    const double kilobytes = bytes / 1024;
    if (kilobytes < 1024)
        return QString::number(roundHalfUp(kilobytes)) + QStringLiteral(" KB");
    const double megabytes = kilobytes / 1024;
    if (megabytes < 1024) {
        if (megabytes < 10)
            return QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
        return QString::number(roundHalfUp(megabytes)) + QStringLiteral(" MB");
    }
    return QString::number(megabytes / 1024, 'f', 1) + QStringLiteral(" GB");
}

double WindowsCleanup::selectionBytes(const QStringList &ids) const
{
    double total = 0;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const auto item = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Item &i) { return i.id == id; });
        if (item == m_items.cend() || item->bytes <= 0)
            continue;
        if (isSelectableState(item->state) || (m_phase == Purging && m_runIds.contains(id)))
            total += double(item->bytes);
    }
    return total;
}

void WindowsCleanup::startWorker(bool purge, const QStringList &ids)
{
    ++m_runGeneration;
    m_statusCode.clear();
    m_currentId.clear();
    m_progress = 0;
    m_rescanPending = false;
    if (purge) {
        m_lastResult.clear();
        m_runIds = ids;
    }
    QList<WindowsCleanupWorker::Job> jobs;
    for (const QString &id : ids) {
        const auto item = std::find_if(m_items.begin(), m_items.end(), [&](const Item &i) { return i.id == id; });
        if (item == m_items.end())
            continue;
        if (purge) {
            item->freedBytes = -1;
            item->reportedBytes = -1;
            item->fraction = -1;
        } else {
            item->bytes = -1;
        }
        item->state = QStringLiteral("pending");
        jobs.append({item->id, item->key});
    }
    m_run = std::make_shared<Run>(purge);
    const bool started = m_config.startThread(
        [shared = m_shared, run = m_run, jobs, generation = m_runGeneration, volume = systemVolumeRoot(), elevated = m_elevated,
         config = m_config] { WindowsCleanupWorker::runJobs(shared, run, jobs, generation, volume, elevated, config); });
    if (!started) {
        for (const QString &id : ids) {
            const auto item = std::find_if(m_items.begin(), m_items.end(), [&](const Item &i) { return i.id == id; });
            if (item != m_items.end())
                item->state = purge ? QStringLiteral("purgeFailed") : QStringLiteral("failed");
        }
        if (!purge && m_phase == Scanning)
            m_phase = m_scanned ? Scanned : Idle;
        if (purge && m_phase == Purging)
            m_phase = Purged;
        m_cancelling = false;
        m_run.reset();
        m_statusCode = QStringLiteral("startFailed");
    }
    m_itemsChangePending = false;
    emit itemsChanged();
    emit stateChanged();
    emit progressChanged();
}

void WindowsCleanup::applyJobProgress(qint32 generation, qint32 index, qint32 count, const QString &id)
{
    if (generation != m_runGeneration)
        return;
    const double progress = count > 0 ? double(index) / double(count) : 0.0;
    m_progress = progress > 1 ? 1.0 : progress > 0 ? progress : 0.0;
    m_currentId = id;
    emit progressChanged();
}

void WindowsCleanup::applyItemUpdate(qint32 generation, const QString &id, const QString &state, qint64 bytes, qint64 freedBytes,
                                     qint64 reportedBytes, double fraction)
{
    if (generation != m_runGeneration || m_items.isEmpty())
        return;
    const auto item = std::find_if(m_items.begin(), m_items.end(), [&](const Item &i) { return i.id == id; });
    if (item == m_items.end())
        return;
    item->state = state;
    if (m_run && !m_run->purge && isScanOutcomeState(state))
        item->lastScanState = state;
    if (bytes != -2)
        item->bytes = bytes;
    if (freedBytes != -2)
        item->freedBytes = freedBytes;
    if (reportedBytes != -2)
        item->reportedBytes = reportedBytes;
    item->fraction = fraction;
    itemsChangedSoon();
}

void WindowsCleanup::itemsChangedSoon()
{
    // A scan's handlers report one after another faster than the window takes in the list of
    // every item that each report hands it anew: the reports queued meanwhile are applied in one
    // pass of the event loop, and telling the window after each one held the GUI thread for the
    // whole burst (28 reports, 25 ms). The reports already queued are applied before this.
    if (m_itemsChangePending)
        return;
    m_itemsChangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Already told, at the end of the run or with a later change.
            if (!m_itemsChangePending)
                return;
            m_itemsChangePending = false;
            emit itemsChanged();
        },
        Qt::QueuedConnection);
}

void WindowsCleanup::finishRun(qint32 generation, bool purge, bool cancelled, qint64 measuredBytes)
{
    if (generation != m_runGeneration)
        return;
    // What the run's last reports changed is told before the run's end.
    if (m_itemsChangePending) {
        m_itemsChangePending = false;
        emit itemsChanged();
    }
    m_progress = 1.0;
    m_currentId.clear();
    if (!purge) {
        if (m_phase == Scanning) {
            m_cancelling = false;
            if (m_scanned) {
                m_phase = Scanned;
                if (cancelled)
                    m_statusCode = QStringLiteral("scanCancelled");
            } else if (cancelled) {
                m_phase = Idle;
                m_statusCode = QStringLiteral("scanCancelled");
            } else {
                m_scanned = true;
                m_phase = Scanned;
            }
        } else if (cancelled) {
            m_statusCode = QStringLiteral("scanCancelled");
        }
        emit progressChanged();
        emit stateChanged();
        return;
    }
    if (m_phase == Purging) {
        m_cancelling = false;
        m_phase = Purged;
    }
    m_lastResult = purgeResultMap(m_items, m_runIds, measuredBytes, cancelled, abandonedPurges() > 0);
    emit progressChanged();
    emit stateChanged();
    emit purgeFinished();
    // The sizes are stale after every purge: scan again, at once or when the last handler that
    // was given up ends.
    if (abandonedPurges() > 0)
        m_rescanPending = true;
    else
        QTimer::singleShot(0, this, [this] { scan(); });
}

void WindowsCleanup::onAbandonedPurgeEnded()
{
    if (abandonedPurges() > 0 || busy()) {
        emit stateChanged();
        return;
    }
    if (m_statusCode == QLatin1String("previousStillRunning"))
        m_statusCode.clear();
    emit stateChanged();
    if (m_rescanPending) {
        m_rescanPending = false;
        QTimer::singleShot(0, this, [this] { scan(); });
    }
}
