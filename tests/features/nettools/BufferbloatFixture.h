#pragma once

#include "SpeedTestServer.h"
#include "tests/support/TestMachine.h"
#include "features/nettools/NetTools.h"

#include <QTemporaryDir>

#include <memory>

// A bufferbloat test against the test's own HTTPS speed-test service on 127.0.0.1, with echo
// answers from the simulated network.
class BufferbloatFixture
{
public:
    // Makes the certificates; false with the reason.
    bool prepare(QString *error);
    // A fresh machine and a server answering as scripted.
    bool start(const SpeedTestServer::Script &script, QString *error);

    TestMachine &machine() { return *m_machine; }
    SpeedTestServer &server() { return *m_server; }
    // The service's settings: the resolvers on the simulated network, the speed test on the
    // test's server, trusted through its certificate authority unless trusted is false (then the
    // system's authorities decide).
    NetToolsConfig config(bool trusted = true) const;

    // What the primary (1.1.1.1) and secondary (8.8.8.8) resolvers answer, request by request.
    void setEchoes(const QList<int> &primary, const QList<int> &secondary, const QList<int> &delays = {});

    // Runs a test to its end, or until timeoutMs passed (the service is then still busy): every
    // map it published, the start map first.
    static QList<QVariantMap> runToEnd(NetTools &tools, int timeoutMs, const std::function<void(NetTools &, const QVariantMap &)> &onMap = {});
    // The same on the machine's clock held by the test: it moves through the rest phase one
    // progress interval at a time, each step once the test has published it, then stands still,
    // so that each load phase ends only when its transfers have run out, however slowly a loaded
    // machine serves them.
    QList<QVariantMap> runOnHeldClock(NetTools &tools, int timeoutMs);

private:
    QTemporaryDir m_folder;
    TestCertificates m_certificates;
    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<SpeedTestServer> m_server;
};

// count values of value.
QList<int> filledWith(int count, int value);
