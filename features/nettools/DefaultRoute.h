#pragma once

#include <QHostAddress>
#include <QString>

// The route traffic to the internet takes.
struct RouteInfo
{
    // The router, as an address of Ipv4Address.h; 0 when there is none, the route runs through a
    // VPN, or the lookup failed.
    quint32 gateway = 0;
    // "ethernet", "wifi", "other", or empty when no route or no adapter for it was found.
    QString connection;
    // The first usable DNS server of the route's adapter; dnsServerLength 0 when there is none.
    QHostAddress dnsServer;
    int dnsServerLength = 0;
};

// The route towards destination (an address of Ipv4Address.h), with what is known of it; as much
// as was found when a step of the lookup fails.
RouteInfo findDefaultRoute(quint32 destination);
