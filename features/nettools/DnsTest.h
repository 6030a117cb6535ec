#pragma once

#include "features/nettools/DnsRanking.h"
#include "features/nettools/NetToolsConfig.h"

#include <QVariantMap>

#include <functional>

namespace platform {
class Event;
}

// Appends a public resolver asked at an IPv4 address.
void addPublicResolver(QList<DnsResolver> &resolvers, const QString &id, const QString &address);
// The resolvers of a run: the system's (from the route to the internet) and the public ones.
QList<DnsResolver> dnsTestResolvers(const NetToolsConfig &config);

// The DNS resolver test: asks every resolver each host name in three cycles over UDP, publishing
// a "running" map at most every 250 ms and one last map ("done" or "cancelled"). Must run on a
// thread with an event dispatcher (a QThread); cancel is seen within 20 ms while answers are
// awaited.
void runDnsTest(const NetToolsConfig &config, platform::Event &cancel, const std::function<void(const QVariantMap &)> &publish);
