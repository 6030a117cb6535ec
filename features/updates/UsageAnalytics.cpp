#include "features/updates/UsageAnalytics.h"

#include "features/core/TlsSetUp.h"
#include "features/updates/UsageEvents.h"
#include "features/updates/VendorReply.h"
#include "features/updates/VendorEndpoint.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/statefile/SettingsFile.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUuid>

namespace {
const QString kEnabledKey = QStringLiteral("usageAnalytics");
const QString kQueueKey = QStringLiteral("analyticsQueue");
const QString kClientIdKey = QStringLiteral("analyticsClientId");
} // namespace

UsageAnalytics::UsageAnalytics(SettingsFile &settings, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_network(network)
{
}

void UsageAnalytics::load()
{
    m_queue.load(m_settings.value(kQueueKey).toByteArray());
}

bool UsageAnalytics::enabled() const
{
    return m_settings.value(kEnabledKey, true).toBool();
}

void UsageAnalytics::track(const QString &event, const QString &item)
{
    if (!enabled() || !isAllowedUsageEvent(event))
        return;
    QJsonObject object{
        {QStringLiteral("event"), event},
        {QStringLiteral("at"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("client_id"), clientId()},
        {QStringLiteral("app_version"), vendorAppVersion()},
    };
    const QString token = sanitizeUsageItem(item);
    if (!token.isEmpty())
        object.insert(QStringLiteral("item"), token);
    m_queue.append(object);
    store();
    scheduleFlush(kTrackFlushMs);
}

void UsageAnalytics::scheduleFlush(int ms)
{
    if (!m_flushTimer) {
        m_flushTimer = new QTimer(this);
        m_flushTimer->setSingleShot(true);
        // A coarse timer may report more time left than it was started with, which would let a
        // later request postpone the flush it means to bring forward.
        m_flushTimer->setTimerType(Qt::PreciseTimer);
        connect(m_flushTimer, &QTimer::timeout, this, &UsageAnalytics::sendBatch);
    }
    if (m_flushTimer->isActive() && m_flushTimer->remainingTime() <= ms)
        return;
    m_flushTimer->start(ms);
}

int UsageAnalytics::flushRemainingMs() const
{
    return m_flushTimer && m_flushTimer->isActive() ? m_flushTimer->remainingTime() : -1;
}

void UsageAnalytics::sendBatch()
{
    if (batchInFlight() || m_queue.isEmpty() || !enabled() || !m_network)
        return;
    if (!TlsSetUp::done()) {
        // Sent once TLS is set up off the GUI thread, as it then stands.
        TlsSetUp::whenDone(this, [this] { sendBatch(); });
        return;
    }
    const AnalyticsQueue::Batch batch = m_queue.batch();
    const QUrl url = vendorUrl(vendorBaseUrl(m_settings), QStringLiteral("/api/v1/analytics/events"));
    QNetworkReply *reply = vendorPost(m_network, vendorRequest(url, kBatchTimeoutMs, true), batch.body);
    // Only the status counts: the body is dropped as it comes.
    const VendorReply *reader = VendorReply::read(reply, VendorReply::kStatusOnlyBodyBytes, kBatchTimeoutMs);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, reader, ids = batch.ids] {
        const int status = reader->answerStatus();
        const bool ok = status >= 200 && status <= 299;
        reply->deleteLater();
        m_reply.clear();
        if (ok) {
            // By identity: events trimmed away or added while the batch was out stay as they are.
            m_queue.removeSent(ids);
            store();
            if (!m_queue.isEmpty())
                scheduleFlush(kLeftoverFlushMs);
        }
        emit batchFinished(ok);
    });
}

void UsageAnalytics::setEnabled(bool on)
{
    m_settings.setValue(kEnabledKey, on);
    if (on) {
        track(QStringLiteral("analytics_enabled"), QString());
        scheduleFlush(kSwitchedOnFlushMs);
        return;
    }
    m_queue.clear();
    m_settings.remove(kQueueKey);
    m_settings.remove(kClientIdKey);
}

void UsageAnalytics::store()
{
    m_settings.setValue(kQueueKey, m_queue.toJson());
}

QString UsageAnalytics::clientId()
{
    QString id = m_settings.value(kClientIdKey).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_settings.setValue(kClientIdKey, id);
    }
    return id;
}
