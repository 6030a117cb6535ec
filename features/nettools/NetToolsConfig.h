#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class StabilityClock;

// A public DNS resolver the DNS test compares with the system's.
struct PublicResolver
{
    QString id;
    QString address;
};

// Where the network tests send their traffic. The defaults are the public services a user's
// tests reach; tests point them at servers of their own on the loopback interface.
struct NetToolsConfig
{
    // Pinged by the stability and bufferbloat tests, and the destination whose route gives the
    // router and the system DNS server: Cloudflare's resolver, the DNS test's "cloudflare".
    QString primaryResolver = QStringLiteral("1.1.1.1");
    // The second ping target, run by another operator (Google).
    QString secondaryResolver = QStringLiteral("8.8.8.8");
    // The resolvers the DNS test compares, in this order, by their published primary addresses.
    QList<PublicResolver> publicResolvers = {
        {QStringLiteral("cloudflare"), QStringLiteral("1.1.1.1")},
        {QStringLiteral("google"), QStringLiteral("8.8.8.8")},
        {QStringLiteral("quad9"), QStringLiteral("9.9.9.9")},
        {QStringLiteral("opendns"), QStringLiteral("208.67.222.222")},
    };
    // The UDP port every resolver is asked on, the system's included.
    quint16 dnsPort = 53;
    // Asked of every resolver in this order: a search engine, a video site, an operating-system
    // vendor, the Steam store and an online encyclopedia.
    QStringList dnsHostNames = {
        QStringLiteral("www.google.com"),    QStringLiteral("www.youtube.com"),   QStringLiteral("www.microsoft.com"),
        QStringLiteral("store.steampowered.com"), QStringLiteral("www.wikipedia.org"),
    };
    // The speed-test service of the bufferbloat test: GET /__down?bytes=N answers N bytes, POST
    // /__up takes any body.
    QString speedTestHost = QStringLiteral("speed.cloudflare.com");
    quint16 speedTestPort = 443;
    // The certificate authorities the speed-test connection trusts; none given: the system's.
    std::optional<QList<QSslCertificate>> caCertificates;
    // What the stability test paces its cycles on; none given: the wall clock.
    std::shared_ptr<StabilityClock> stabilityClock;
};
