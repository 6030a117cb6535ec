#include "features/nettools/BufferbloatTest.h"

#include "features/core/GuardedReply.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Machine.h"
#include "features/nettools/BufferbloatPlan.h"
#include "features/nettools/Ipv4Address.h"
#include "features/nettools/PingProbePool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

constexpr qint64 ReadChunkBytes = 65'536;
constexpr qint64 ReplyBufferBytes = 4'194'304;
constexpr int TransferTimeoutMs = 8000;
// Below this much left of the cap, requests shrink to the smallest size.
constexpr qint64 SmallRequestsUpToBytes = 2'000'003;

// The class of a failed transfer, empty for one that did not fail.
QString transferErrorClass(int status, QNetworkReply::NetworkError error)
{
    if (status >= 400)
        return QStringLiteral("http");
    switch (error) {
    case QNetworkReply::NoError:
        // A redirect that was not followed moved nothing.
        return status >= 300 ? QStringLiteral("http") : QString();
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("dns");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("timeout");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("tls");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("connection");
    default:
        break;
    }
    if (error >= 101 && error <= 199)
        return QStringLiteral("proxy");
    return QStringLiteral("http");
}

QString serviceAddress(const NetToolsConfig &config, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(config.speedTestHost);
    if (config.speedTestPort != 443)
        url.setPort(config.speedTestPort);
    url.setPath(path);
    return url.toString();
}

} // namespace

BufferbloatTest::BufferbloatTest(const NetToolsConfig &config, platform::Event &cancel, std::function<void(const QVariantMap &)> publish)
    : m_config(config)
    , m_cancel(cancel)
    , m_publish(std::move(publish))
{
}

BufferbloatTest::~BufferbloatTest() = default;

void BufferbloatTest::run()
{
    m_targets = {parseIPv4(m_config.primaryResolver), parseIPv4(m_config.secondaryResolver)};
    m_context.targetTexts = {formatIPv4(m_targets[0]), formatIPv4(m_targets[1])};
    m_context.route = findDefaultRoute(m_targets[0]);
    m_context.server = m_config.speedTestHost;
    m_context.phaseLengthsMs = bufferbloat::PhaseLengthMs;
    m_downloadTemplate = serviceAddress(m_config, QStringLiteral("/__down")) + QStringLiteral("?bytes=%1");
    m_uploadAddress = serviceAddress(m_config, QStringLiteral("/__up"));
    const QString version = QCoreApplication::applicationVersion();
    m_userAgent = (version.isEmpty() ? QStringLiteral("Pacefire") : QStringLiteral("Pacefire/") + version).toUtf8();
    const qint64 points = bufferbloat::PlannedMs / bufferbloat::ProbeIntervalMs;
    m_context.bucket = points > bufferbloat::MaxChartPoints ? int((points + bufferbloat::MaxChartPoints - 1) / bufferbloat::MaxChartPoints) : 1;

    long error = 0;
    std::unique_ptr<platform::IcmpHandle> handle = platform::icmp().open(&error);
    if (!handle) {
        m_publish(bufferbloatPlanMap(QStringLiteral("failed"), m_config.speedTestHost));
        return;
    }
    m_probes = std::make_unique<PingProbePool>(std::move(handle), bufferbloat::ProbeSlots);
    for (TimedSeries &series : m_context.series)
        series.reserve(points + 8);
    m_nextProbeMs = 0;
    m_nextProgressMs = bufferbloat::ProgressIntervalMs;

    m_tls = QSslConfiguration::defaultConfiguration();
    if (m_config.caCertificates)
        m_tls.setCaCertificates(*m_config.caCertificates);
    m_scratch.resize(ReadChunkBytes);
    auto replyContext = std::make_unique<QObject>();
    auto network = std::make_unique<QNetworkAccessManager>();
    auto loop = std::make_unique<QEventLoop>();
    auto timer = std::make_unique<QTimer>();
    auto notifier = std::make_unique<platform::EventNotifier>(m_cancel);
    m_replyContext = replyContext.get();
    m_network = network.get();
    m_loop = loop.get();
    m_timer = timer.get();
    m_notifier = notifier.get();
    connect(m_notifier, &platform::EventNotifier::activated, this, &BufferbloatTest::onCancelSignalled);
    connect(m_timer, &QTimer::timeout, this, &BufferbloatTest::tick);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->start(bufferbloat::TickMs);
    m_startMs = platform::clock().performanceCounterMs();
    m_context.phases[0].startMs = 0;
    m_loop->exec();

    m_timer->stop();
    dropTransfers();
    const qint64 now = elapsedMs();
    if (m_cancelled && (m_context.phase == 1 || m_context.phase == 2))
        finishPhaseFigures(m_context.phase, now);
    m_publish(buildBufferbloatMap(m_context, m_cancelled ? QStringLiteral("cancelled") : QStringLiteral("done"), now));

    m_notifier = nullptr;
    notifier.reset();
    m_timer = nullptr;
    timer.reset();
    m_loop = nullptr;
    loop.reset();
    m_network = nullptr;
    network.reset();
    m_replyContext = nullptr;
    replyContext.reset();
    if (m_cancelled || m_probes->anyBusy())
        PingProbePool::releaseDetached(std::move(m_probes));
    else
        m_probes.reset();
}

void BufferbloatTest::tick()
{
    const qint64 now = elapsedMs();
    m_awaited = 0;
    for (int i = 0; i < m_probes->size(); ++i) {
        PingProbe &probe = m_probes->probe(i);
        if (!probe.busy)
            continue;
        TimedSample &sample = m_context.series[probe.target][probe.slot];
        if (probe.completion.event.isSet()) {
            if (!probe.expired)
                sample.rttMs = PingProbePool::sampleOf(probe.completion.replies);
            probe.busy = false;
        } else if (!probe.expired && probe.deadline <= now) {
            sample.rttMs = SampleLost;
            probe.expired = true;
        } else if (!probe.expired) {
            ++m_awaited;
        }
    }

    if (m_context.phase == 0 && now >= m_context.phaseLengthsMs[0]) {
        m_context.phases[0].endMs = now;
        std::array<int, 2> answers{};
        for (int t = 0; t < 2; ++t) {
            for (const TimedSample &s : m_context.series[t]) {
                if (s.timeMs >= 0 && s.timeMs < now && s.rttMs >= 0)
                    ++answers[t];
            }
        }
        m_context.reference = answers[1] > answers[0] ? 1 : 0;
        if (answers[m_context.reference] > 4) {
            m_context.phase = 1;
            m_context.phases[1].startMs = now;
            m_context.bytesAtFirstSecond = -1;
            topUpTransfers(0);
        } else {
            m_context.noReplies = true;
            m_context.phase = 3;
        }
    } else if (m_context.phase == 1 || m_context.phase == 2) {
        const int phase = m_context.phase;
        PhaseRecord &record = m_context.phases[phase];
        const qint64 elapsed = now - record.startMs;
        if (m_context.bytesAtFirstSecond < 0 && elapsed >= bufferbloat::WarmUpMs)
            m_context.bytesAtFirstSecond = record.bytes;
        if (elapsed < m_context.phaseLengthsMs[phase])
            topUpTransfers(phase - 1);
        if (elapsed >= m_context.phaseLengthsMs[phase] || m_transfers.isEmpty()) {
            closePhase(phase, now);
            if (phase == 1) {
                m_context.phase = 2;
                m_context.phases[2].startMs = now;
                m_context.bytesAtFirstSecond = -1;
                m_uploadPayload = QByteArray(int(bufferbloat::LargestRequestBytes[1]), '\0');
                topUpTransfers(1);
            } else {
                m_context.phase = 3;
            }
        }
    }

    if (m_context.phase <= 2 && m_nextProbeMs <= now) {
        sendLatencyProbe(0);
        sendLatencyProbe(1);
        m_nextProbeMs += bufferbloat::ProbeIntervalMs;
        if (m_nextProbeMs < now)
            m_nextProbeMs = now + bufferbloat::ProbeIntervalMs;
    }

    if (m_context.phase == 3 && m_awaited == 0) {
        m_loop->quit();
        return;
    }
    if (m_nextProgressMs <= now) {
        m_publish(buildBufferbloatMap(m_context, QStringLiteral("running"), now));
        m_nextProgressMs = now + bufferbloat::ProgressIntervalMs;
    }
}

void BufferbloatTest::sendLatencyProbe(int target)
{
    if (m_targets[target] == 0)
        return;
    const int index = m_probes->freeProbe();
    if (index < 0)
        return;
    TimedSeries &series = m_context.series[target];
    const qint64 sentAt = elapsedMs();
    const qint32 sample = m_probes->send(index, target, int(series.size()), m_targets[target], bufferbloat::EchoTimeoutMs,
                                         sentAt + bufferbloat::EchoDeadlineMs);
    series.append({sentAt, sample});
}

void BufferbloatTest::topUpTransfers(int direction)
{
    while (m_transfers.size() < bufferbloat::ParallelTransfers && m_failed[direction] < bufferbloat::FailedTransfersAllowed) {
        const qint64 remaining = bufferbloat::CapBytes[direction] - m_requested[direction];
        if (remaining < bufferbloat::SmallestRequestBytes)
            break;
        const qint64 size = remaining <= SmallRequestsUpToBytes
            ? bufferbloat::SmallestRequestBytes
            : std::min(remaining / 4, bufferbloat::LargestRequestBytes[direction]);
        startLoadTransfer(direction, size);
    }
}

void BufferbloatTest::startLoadTransfer(int direction, qint64 size)
{
    QNetworkRequest request(QUrl(direction == 0 ? m_downloadTemplate.arg(size) : m_uploadAddress));
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept-Encoding", "identity");
    // Ends a transfer that has moved nothing for that long: kept by GuardedReply.
    request.setTransferTimeout(TransferTimeoutMs);
    // A redirect elsewhere is a failed transfer, not a load on another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setSslConfiguration(m_tls);
    QNetworkReply *reply = nullptr;
    if (direction == 0) {
        reply = GuardedReply::get(m_network, request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        // A view of the one shared payload: no copy per request.
        auto *body = new QBuffer;
        body->setData(QByteArray::fromRawData(m_uploadPayload.constData(), qsizetype(size)));
        body->open(QIODevice::ReadOnly);
        reply = GuardedReply::post(m_network, request, body);
    }
    reply->setReadBufferSize(ReplyBufferBytes);
    m_requested[direction] += size;
    m_transfers.append({reply, direction, 0});
    if (direction == 0)
        connect(reply, &QNetworkReply::readyRead, m_replyContext, [this, reply] { onDownloadReadyRead(reply); });
    else
        connect(reply, &QNetworkReply::uploadProgress, m_replyContext, [this, reply](qint64 sent, qint64) { onUploadProgress(reply, sent); });
    connect(reply, &QNetworkReply::finished, m_replyContext, [this, reply] { onTransferFinished(reply); });
}

qint64 BufferbloatTest::drainDownload(QNetworkReply *reply)
{
    // A reply that timed out is closed already.
    if (!reply->isOpen())
        return 0;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool counted = status >= 200 && status <= 299;
    qint64 total = 0;
    for (;;) {
        const qint64 read = reply->read(m_scratch.data(), ReadChunkBytes);
        if (read <= 0)
            break;
        if (counted)
            total += read;
    }
    return total;
}

void BufferbloatTest::onDownloadReadyRead(QNetworkReply *reply)
{
    m_context.phases[1].bytes += drainDownload(reply);
}

void BufferbloatTest::onUploadProgress(QNetworkReply *reply, qint64 sent)
{
    LoadTransfer *transfer = transferOf(reply);
    if (!transfer || sent <= transfer->countedBytes)
        return;
    m_context.phases[2].bytes += sent - transfer->countedBytes;
    transfer->countedBytes = sent;
}

void BufferbloatTest::onTransferFinished(QNetworkReply *reply)
{
    LoadTransfer *transfer = transferOf(reply);
    if (!transfer)
        return;
    const int direction = transfer->direction;
    PhaseRecord &record = m_context.phases[direction + 1];
    if (direction == 0)
        record.bytes += drainDownload(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString errorClass = transferErrorClass(status, reply->error());
    if (!errorClass.isEmpty()) {
        record.error = errorClass;
        record.httpStatus = status;
        ++m_failed[direction];
        // A rejected upload moved nothing the line can be judged by.
        if (direction == 1 && status >= 400)
            record.bytes = std::max<qint64>(0, record.bytes - transfer->countedBytes);
    }
    disconnect(reply, nullptr, m_replyContext, nullptr);
    reply->deleteLater();
    m_transfers.removeIf([reply](const LoadTransfer &t) { return t.reply == reply; });
}

void BufferbloatTest::closePhase(int phase, qint64 now)
{
    PhaseRecord &record = m_context.phases[phase];
    if (record.bytes == 0 && record.error.isEmpty() && !m_transfers.isEmpty())
        record.error = QStringLiteral("timeout");
    dropTransfers();
    finishPhaseFigures(phase, now);
}

void BufferbloatTest::finishPhaseFigures(int phase, qint64 now)
{
    PhaseRecord &record = m_context.phases[phase];
    record.endMs = now;
    record.bytesCounted = m_context.bytesAtFirstSecond < 0 ? 0 : std::max<qint64>(0, record.bytes - m_context.bytesAtFirstSecond);
    record.capReached = bufferbloat::CapBytes[phase - 1] - m_requested[phase - 1] < bufferbloat::SmallestRequestBytes;
}

void BufferbloatTest::dropTransfers()
{
    const QList<LoadTransfer> transfers = std::exchange(m_transfers, {});
    for (const LoadTransfer &transfer : transfers) {
        disconnect(transfer.reply, nullptr, m_replyContext, nullptr);
        transfer.reply->abort();
        delete transfer.reply;
    }
}

BufferbloatTest::LoadTransfer *BufferbloatTest::transferOf(QNetworkReply *reply)
{
    const auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [reply](const LoadTransfer &t) { return t.reply == reply; });
    return it == m_transfers.end() ? nullptr : &*it;
}

qint64 BufferbloatTest::elapsedMs() const
{
    return qint64(platform::clock().performanceCounterMs() - m_startMs);
}

void BufferbloatTest::onCancelSignalled()
{
    m_notifier->setEnabled(false);
    m_cancelled = true;
    m_loop->quit();
}
