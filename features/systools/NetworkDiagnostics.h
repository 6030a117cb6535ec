#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>

// The network diagnostic: up to ten echo requests to each of three fixed outside targets, with
// round-trip times, loss and jitter. One entry per target:
// {server, host, resolved, sent, received, loss, ping, min, max, jitter}.

struct NetDiagTarget
{
    QString server; // the label shown
    QString host; // an IPv4 literal or a host name
};

// Google's and Cloudflare's public DNS resolvers, then Microsoft's account sign-in service.
const QList<NetDiagTarget> &netDiagTargets();
// How long a host name's lookup may take: past it the target counts as not resolved, and a quit
// that waits for the job waits no longer than this for a lookup.
constexpr int kNetDiagLookupTimeoutMs = 3000;
// The 32 data bytes of every request: "Pacefire latency probe" and ten zero bytes.
QByteArray netDiagPayload();
// Halves away from zero, to one decimal.
double roundToTenth(double value);
// The entry of a target from its samples in send order (milliseconds; negative for a request that
// got no successful reply).
QVariantMap netDiagEntry(const NetDiagTarget &target, bool resolved, const QList<double> &samples);

// The whole measurement, on a pool thread: stops before the next request or target once *stop is
// set, returning the entries gathered so far.
QVariantList runNetworkDiagnosticsJob(std::shared_ptr<std::atomic<bool>> stop);
