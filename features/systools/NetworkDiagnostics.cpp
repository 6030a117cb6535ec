#include "features/systools/NetworkDiagnostics.h"

#include "platform/Icmp.h"
#include "platform/Machine.h"
#include "platform/NetworkConfiguration.h"
#include "platform/Win32Error.h"

#include <QElapsedTimer>
#include <QHostAddress>

#include <algorithm>
#include <optional>
#include <cmath>
#include <thread>

namespace {

constexpr int kAttempts = 10;
constexpr int kGiveUpAfter = 4; // failures in a row from the start
constexpr int kPacingMs = 100;
constexpr quint32 kEchoTimeoutMs = 1000;
constexpr quint32 kReplyBufferSize = 144;
constexpr double kRoundTripCapMs = 60000.0;

bool stopped(const std::shared_ptr<std::atomic<bool>> &stop)
{
    return stop && stop->load();
}

// The host's IPv4 address: the literal itself, else the first IPv4 answer of the lookup.
std::optional<quint32> ipv4Of(const QString &host, const std::shared_ptr<std::atomic<bool>> &stop)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal.protocol() == QAbstractSocket::IPv4Protocol ? std::optional<quint32>(literal.toIPv4Address()) : std::nullopt;
    QList<QHostAddress> addresses;
    if (platform::network().resolveHostName(host, kNetDiagLookupTimeoutMs, stop.get(), &addresses) != platform::win32::Success)
        return std::nullopt;
    for (const QHostAddress &address : std::as_const(addresses)) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toIPv4Address();
    }
    return std::nullopt;
}

double echoSample(quint32 ipv4)
{
    platform::EchoRequest request;
    request.ipv4 = ipv4;
    request.payload = netDiagPayload();
    request.timeoutMs = kEchoTimeoutMs;
    request.replyBufferSize = kReplyBufferSize;
    QList<platform::EchoReply> replies;
    if (platform::icmp().echo(request, &replies) != platform::win32::Success || replies.isEmpty() || replies.first().status != 0)
        return -1.0;
    return std::min(double(replies.first().roundTripMs), kRoundTripCapMs);
}

QList<double> echoSeries(quint32 ipv4, const std::shared_ptr<std::atomic<bool>> &stop)
{
    QList<double> samples;
    for (int k = 0; k < kAttempts; ++k) {
        if (stopped(stop))
            break;
        QElapsedTimer attempt;
        attempt.start();
        samples.append(echoSample(ipv4));
        if (k == kGiveUpAfter - 1 && std::all_of(samples.cbegin(), samples.cend(), [](double s) { return s < 0; }))
            break;
        if (k == kAttempts - 1)
            break;
        const qint64 rest = kPacingMs - attempt.elapsed();
        if (rest > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(rest));
        if (stopped(stop))
            break;
    }
    return samples;
}

} // namespace

const QList<NetDiagTarget> &netDiagTargets()
{
    static const QList<NetDiagTarget> targets = {
        {QStringLiteral("Google DNS"), QStringLiteral("8.8.8.8")},
        {QStringLiteral("Cloudflare"), QStringLiteral("1.1.1.1")},
        {QStringLiteral("Microsoft"), QStringLiteral("login.live.com")},
    };
    return targets;
}

QByteArray netDiagPayload()
{
    QByteArray payload("Pacefire latency probe");
    payload.append(10, '\0');
    return payload;
}

double roundToTenth(double value)
{
    return std::round(value * 10.0) / 10.0;
}

QVariantMap netDiagEntry(const NetDiagTarget &target, bool resolved, const QList<double> &samples)
{
    QList<double> ok;
    for (const double s : samples) {
        if (s >= 0)
            ok.append(s);
    }
    const int sent = int(samples.size());
    const int received = int(ok.size());
    double ping = -1.0;
    double min = 0.0;
    double max = 0.0;
    double jitter = 0.0;
    if (!ok.isEmpty()) {
        double sum = 0.0;
        for (const double s : std::as_const(ok))
            sum += s;
        ping = sum / received;
        min = *std::min_element(ok.cbegin(), ok.cend());
        max = *std::max_element(ok.cbegin(), ok.cend());
        if (received > 1) {
            double steps = 0.0;
            for (int i = 1; i < received; ++i)
                steps += std::abs(ok[i] - ok[i - 1]);
            jitter = steps / (received - 1);
        }
    }
    const double loss = sent == 0 ? 100.0 : double(sent - received) * 100.0 / sent;
    return {{QStringLiteral("server"), target.server},
            {QStringLiteral("host"), target.host},
            {QStringLiteral("resolved"), resolved},
            {QStringLiteral("sent"), sent},
            {QStringLiteral("received"), received},
            {QStringLiteral("loss"), roundToTenth(loss)},
            {QStringLiteral("ping"), roundToTenth(ping)},
            {QStringLiteral("min"), roundToTenth(min)},
            {QStringLiteral("max"), roundToTenth(max)},
            {QStringLiteral("jitter"), roundToTenth(jitter)}};
}

QVariantList runNetworkDiagnosticsJob(std::shared_ptr<std::atomic<bool>> stop)
{
    QVariantList entries;
    for (const NetDiagTarget &target : netDiagTargets()) {
        if (stopped(stop))
            break;
        const std::optional<quint32> ipv4 = ipv4Of(target.host, stop);
        if (!ipv4) {
            entries.append(netDiagEntry(target, false, {}));
            continue;
        }
        entries.append(netDiagEntry(target, true, echoSeries(*ipv4, stop)));
    }
    return entries;
}
