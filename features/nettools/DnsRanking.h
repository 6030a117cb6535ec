#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QVariantMap>

// One resolver under test and what its queries gave so far.
struct DnsResolver
{
    QString id;
    // Its numeric address as text, without port (an IPv6 one with its zone); empty when none.
    QString address;
    int failures = 0;
    int queries = 0;
    // A public resolver the system already uses.
    bool current = false;
    // Where its queries go; a null address: never queried.
    QHostAddress socketAddress;
    QList<double> firstTimes;
    QList<double> laterTimes;
};

// A resolver's published figures, medians -1 when their list is empty.
struct DnsResolverResult
{
    QString id;
    QString address;
    double medianMs = -1;
    double firstMs = -1;
    double laterMs = -1;
    int failures = 0;
    int queries = 0;
    bool current = false;
};

struct DnsAdvice
{
    QString bestId;
    QString advice;
    double gainMs = -1;
    double systemFirstMs = -1;
    double systemLaterMs = -1;
};

// Median of a non-empty list.
double medianOf(QList<double> values);
DnsResolverResult dnsResolverResult(const DnsResolver &resolver);
// Answers before none, reliable before unreliable, then the faster median, then fewer failures.
bool ranksBefore(const DnsResolverResult &a, const DnsResolverResult &b);
// Loopback, private and link-local addresses (an IPv6 zone suffix is ignored).
bool isPrivateOrLocalAddress(const QString &address);
DnsAdvice computeDnsAdvice(const QList<DnsResolverResult> &ranked);
// The dns map of one moment of the run, results in ranking order; final adds the advice.
QVariantMap buildDnsMap(const QList<DnsResolver> &resolvers, const QString &state, double progress, bool final);
