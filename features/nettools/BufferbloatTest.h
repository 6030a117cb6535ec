#pragma once

#include "features/nettools/BufferbloatJudgement.h"
#include "features/nettools/NetToolsConfig.h"

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QVariantMap>

#include <functional>
#include <memory>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class PingProbePool;

namespace platform {
class Event;
class EventNotifier;
}

// The bufferbloat test: latency at rest, under a download and under an upload from the
// speed-test service over HTTPS, with echo requests to two public resolvers every 100 ms. Runs
// on the thread that calls run(), on an event loop of its own; publishes a progress map every
// 250 ms and one last map ("done", "cancelled" or "failed").
class BufferbloatTest : public QObject
{
    Q_OBJECT

public:
    BufferbloatTest(const NetToolsConfig &config, platform::Event &cancel, std::function<void(const QVariantMap &)> publish);
    ~BufferbloatTest() override;

    void run();

private:
    struct LoadTransfer
    {
        QNetworkReply *reply = nullptr;
        int direction = 0; // 0 download, 1 upload
        qint64 countedBytes = 0;
    };

    void tick();
    void sendLatencyProbe(int target);
    void topUpTransfers(int direction);
    void startLoadTransfer(int direction, qint64 size);
    void onDownloadReadyRead(QNetworkReply *reply);
    void onUploadProgress(QNetworkReply *reply, qint64 sent);
    void onTransferFinished(QNetworkReply *reply);
    void closePhase(int phase, qint64 now);
    void finishPhaseFigures(int phase, qint64 now);
    void dropTransfers();
    LoadTransfer *transferOf(QNetworkReply *reply);
    qint64 drainDownload(QNetworkReply *reply);
    void onCancelSignalled();
    // Milliseconds since the test started, on the machine's performance counter, so that a
    // test can hold the phases' clock while transfers run their course.
    qint64 elapsedMs() const;

    const NetToolsConfig m_config;
    platform::Event &m_cancel;
    const std::function<void(const QVariantMap &)> m_publish;

    BufferbloatContext m_context;
    std::array<quint32, 2> m_targets{};
    std::unique_ptr<PingProbePool> m_probes;
    double m_startMs = 0;
    qint64 m_nextProbeMs = 0;
    qint64 m_nextProgressMs = 0;
    int m_awaited = 0;
    bool m_cancelled = false;

    QString m_downloadTemplate;
    QString m_uploadAddress;
    QByteArray m_userAgent;
    QSslConfiguration m_tls;
    QByteArray m_scratch;
    QByteArray m_uploadPayload;
    std::array<qint64, 2> m_requested{};
    std::array<int, 2> m_failed{};
    QList<LoadTransfer> m_transfers;

    QObject *m_replyContext = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QEventLoop *m_loop = nullptr;
    QTimer *m_timer = nullptr;
    platform::EventNotifier *m_notifier = nullptr;
};
