// The route to the internet, read from the simulated machine's network: router, connection kind,
// VPN rule and system DNS server.
#include "tests/support/TestMachine.h"
#include "tests/features/nettools/NetTestFaults.h"
#include "features/nettools/DefaultRoute.h"
#include "features/nettools/Ipv4Address.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {


QJsonObject adapter(int index, int type, const QString &description, const QJsonArray &gateways, const QJsonArray &dns)
{
    return {{"interfaceIndex", index}, {"interfaceType", type}, {"description", description}, {"gateways", gateways}, {"dnsServers", dns}};
}

QJsonObject route(int index, const QString &nextHop, int type)
{
    return {{"interfaceIndex", index}, {"nextHop", nextHop}, {"forwardType", type}};
}

} // namespace

class TestDefaultRoute : public QObject
{
    Q_OBJECT

private slots:
    void newMachine()
    {
        TestMachine machine;
        const RouteInfo info = findDefaultRoute(parseIPv4(QStringLiteral("1.1.1.1")));
        QCOMPARE(formatIPv4(info.gateway), QStringLiteral("192.168.1.1"));
        QCOMPARE(info.connection, QStringLiteral("ethernet"));
        QCOMPARE(info.dnsServer, QHostAddress(QStringLiteral("192.168.1.1")));
        QCOMPARE(info.dnsServerLength, 16);
    }

    void routes_data()
    {
        QTest::addColumn<QJsonValue>("route");
        QTest::addColumn<QJsonArray>("adapters");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("dns");

        const QJsonArray dns{"192.168.1.1"};
        QTest::newRow("wireless with next hop") << QJsonValue(route(3, "10.0.0.1", 4))
                                                << QJsonArray{adapter(3, 71, "Intel Wi-Fi 6 AX201", {"10.0.0.254"}, dns)} << "10.0.0.1"
                                                << "wifi" << "192.168.1.1";
        QTest::newRow("direct route takes the adapter's gateway")
            << QJsonValue(route(3, "0.0.0.0", 3)) << QJsonArray{adapter(3, 6, "Ethernet", {"fe80::1", "10.0.0.254"}, dns)} << "10.0.0.254"
            << "ethernet" << "192.168.1.1";
        QTest::newRow("other adapter type") << QJsonValue(route(3, "10.0.0.1", 4)) << QJsonArray{adapter(3, 243, "Mobile broadband", {}, dns)}
                                            << "10.0.0.1" << "other" << "192.168.1.1";
        QTest::newRow("adapter not listed") << QJsonValue(route(9, "10.0.0.1", 4)) << QJsonArray{adapter(3, 6, "Ethernet", {}, dns)}
                                            << "10.0.0.1" << "" << "";
        QTest::newRow("no route") << QJsonValue(QJsonValue::Null) << QJsonArray{adapter(3, 6, "Ethernet", {"10.0.0.1"}, dns)} << "" << ""
                                  << "";
        for (const char *vpn : {"WireGuard Tunnel", "tap-windows adapter V9", "TAP-Windows Adapter", "Cisco AnyConnect vpn", "Wintun Userspace"})
            QTest::newRow(vpn) << QJsonValue(route(5, "10.8.0.1", 4)) << QJsonArray{adapter(5, 6, QString::fromLatin1(vpn), {}, dns)} << ""
                               << "other" << "192.168.1.1";
        for (const int type : {131, 23, 53})
            QTest::newRow(qPrintable(QStringLiteral("interface type %1").arg(type)))
                << QJsonValue(route(5, "10.8.0.1", 4)) << QJsonArray{adapter(5, type, "Virtual", {}, dns)} << "" << "other" << "192.168.1.1";
        QTest::newRow("IPv4 server before IPv6") << QJsonValue(route(3, "10.0.0.1", 4))
                                                 << QJsonArray{adapter(3, 6, "Ethernet", {}, {"fe80::53%3", "10.0.0.53"})} << "10.0.0.1"
                                                 << "ethernet" << "10.0.0.53";
        QTest::newRow("IPv6 server, site-local skipped")
            << QJsonValue(route(3, "10.0.0.1", 4)) << QJsonArray{adapter(3, 6, "Ethernet", {}, {"fec0:0:0:ffff::1", "fe80::53%3"})}
            << "10.0.0.1" << "ethernet" << "fe80::53%3";
        QTest::newRow("only site-local servers") << QJsonValue(route(3, "10.0.0.1", 4))
                                                 << QJsonArray{adapter(3, 6, "Ethernet", {}, {"fec0:0:0:ffff::1"})} << "10.0.0.1" << "ethernet"
                                                 << "";
        QTest::newRow("socket address of odd length") << QJsonValue(route(3, "10.0.0.1", 4))
                                                      << QJsonArray{adapter(3, 6, "Ethernet", {},
                                                                            {QJsonObject{{"address", "10.0.0.9"}, {"length", 0}},
                                                                             QJsonObject{{"address", "10.0.0.8"}, {"length", 129}}, "10.0.0.7"})}
                                                      << "10.0.0.1" << "ethernet" << "10.0.0.7";
    }
    void routes()
    {
        QFETCH(QJsonValue, route);
        QFETCH(QJsonArray, adapters);
        TestMachine machine;
        machine.sim().simNetwork().setMember(QStringLiteral("route"), route);
        machine.sim().simNetwork().setMember(QStringLiteral("adapters"), adapters);
        const RouteInfo info = findDefaultRoute(parseIPv4(QStringLiteral("1.1.1.1")));
        QTEST(formatIPv4(info.gateway), "gateway");
        QTEST(info.connection, "connection");
        QFETCH(QString, dns);
        QCOMPARE(info.dnsServerLength > 0, !dns.isEmpty());
        if (!dns.isEmpty())
            QCOMPARE(info.dnsServer, QHostAddress(dns));
    }

    void failingLookups()
    {
        TestMachine machine;
        machine.sim().faults().add(failing(QStringLiteral("network"), QStringLiteral("adapters"), 8));
        RouteInfo info = findDefaultRoute(parseIPv4(QStringLiteral("1.1.1.1")));
        QCOMPARE(formatIPv4(info.gateway), QStringLiteral("192.168.1.1"));
        QCOMPARE(info.connection, QString());
        QCOMPARE(info.dnsServerLength, 0);
        machine.sim().faults().clear();
        machine.sim().faults().add(failing(QStringLiteral("network"), QStringLiteral("bestRoute"), 1231));
        info = findDefaultRoute(parseIPv4(QStringLiteral("1.1.1.1")));
        QCOMPARE(info.gateway, 0u);
        QCOMPARE(info.dnsServerLength, 0);
    }
};

QTEST_GUILESS_MAIN(TestDefaultRoute)
#include "tst_defaultroute.moc"
