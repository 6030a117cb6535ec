#pragma once

#include "features/updates/AnalyticsQueue.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class SettingsFile;
class QTimer;

// Usage analytics: queues the events every feature reports while the setting "usageAnalytics"
// is on (its default), keeps the queue in the settings store ("analyticsQueue") so that it
// survives a restart, and sends it in batches to the vendor's service. Lives on the GUI thread;
// one batch is in flight at a time.
class UsageAnalytics : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTrackFlushMs = 20000;
    static constexpr int kStartupFlushMs = 1500;
    static constexpr int kSwitchedOnFlushMs = 1000;
    static constexpr int kUpdateFailureFlushMs = 1000;
    static constexpr int kLeftoverFlushMs = 5000;
    // Both the transfer's time-out (no data moving) and the deadline of the whole batch.
    static constexpr int kBatchTimeoutMs = 10000;

    UsageAnalytics(SettingsFile &settings, QNetworkAccessManager *network, QObject *parent = nullptr);

    // Takes over the queue an earlier run stored.
    void load();
    bool enabled() const;

    // Queues one event when analytics is on and the name is on the list; drops it silently
    // otherwise. Asks for a flush within 20 s.
    void track(const QString &event, const QString &item);
    // The flush fires no later than ms from now: a pending flush is brought forward, never
    // postponed.
    void scheduleFlush(int ms);
    // Sends the whole queue as one batch, unless one is in flight, the queue is empty or
    // analytics is off.
    void sendBatch();
    // Stores the setting. On: queues "analytics_enabled" and flushes within 1 s. Off: forgets the
    // queue and the client identifier, in memory and in the store.
    void setEnabled(bool on);

    int queuedCount() const { return m_queue.size(); }
    QJsonArray queuedEvents() const { return m_queue.events(); }
    bool batchInFlight() const { return !m_reply.isNull(); }
    // Milliseconds until the pending flush, -1 when none is pending.
    int flushRemainingMs() const;

signals:
    // A batch's reply arrived: ok for a 2xx status without a network error.
    void batchFinished(bool ok);

private:
    void store();
    QString clientId();

    SettingsFile &m_settings;
    QNetworkAccessManager *m_network;
    AnalyticsQueue m_queue;
    QTimer *m_flushTimer = nullptr;
    QPointer<class QNetworkReply> m_reply;
};
