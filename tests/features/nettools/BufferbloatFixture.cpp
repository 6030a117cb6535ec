#include "BufferbloatFixture.h"

#include "platform/sim/SimMachine.h"
#include "features/nettools/BufferbloatPlan.h"

#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>

namespace {

// Every map the test publishes, while context lives.
void collectMaps(NetTools &tools, QObject &context, QList<QVariantMap> &maps, const std::function<void(NetTools &, const QVariantMap &)> &onMap)
{
    QObject::connect(&tools, &NetTools::bufferbloatChanged, &context, [&tools, &maps, onMap] {
        maps.append(tools.bufferbloat());
        if (onMap)
            onMap(tools, maps.last());
    });
}

// Waits until the test ended or the condition holds, at most until the deadline; false when the
// deadline passed first.
template<typename Condition>
bool waitUnlessDone(NetTools &tools, const QDeadlineTimer &deadline, Condition condition)
{
    return QTest::qWaitFor([&] { return !tools.busy() || condition(); }, int(std::max<qint64>(0, deadline.remainingTime())));
}

} // namespace

bool BufferbloatFixture::prepare(QString *error)
{
    return makeTestCertificates(m_folder.path(), &m_certificates, error);
}

bool BufferbloatFixture::start(const SpeedTestServer::Script &script, QString *error)
{
    m_server.reset();
    m_machine = std::make_unique<TestMachine>();
    m_server = std::make_unique<SpeedTestServer>();
    return m_server->start(script, m_certificates, error);
}

NetToolsConfig BufferbloatFixture::config(bool trusted) const
{
    NetToolsConfig config;
    config.speedTestHost = QStringLiteral("127.0.0.1");
    config.speedTestPort = m_server->port();
    if (trusted)
        config.caCertificates = QList<QSslCertificate>{m_certificates.ca};
    return config;
}

void BufferbloatFixture::setEchoes(const QList<int> &primary, const QList<int> &secondary, const QList<int> &delays)
{
    m_machine->sim().simIcmp().setAddressEcho(QStringLiteral("1.1.1.1"), {primary, delays, 0});
    m_machine->sim().simIcmp().setAddressEcho(QStringLiteral("8.8.8.8"), {secondary, delays, 0});
}

QList<QVariantMap> BufferbloatFixture::runToEnd(NetTools &tools, int timeoutMs, const std::function<void(NetTools &, const QVariantMap &)> &onMap)
{
    QList<QVariantMap> maps;
    QObject context;
    collectMaps(tools, context, maps, onMap);
    if (!tools.startBufferbloat(true))
        return {};
    QDeadlineTimer deadline(timeoutMs);
    while (tools.busy() && !deadline.hasExpired())
        QTest::qWait(20);
    return maps;
}

QList<QVariantMap> BufferbloatFixture::runOnHeldClock(NetTools &tools, int timeoutMs)
{
    platform::sim::SimClock &clock = m_machine->sim().simClock();
    clock.setManual(clock.currentMSecsSinceEpoch(), 1'000'000);
    QList<QVariantMap> maps;
    QObject context;
    collectMaps(tools, context, maps, {});
    if (!tools.startBufferbloat(true)) {
        clock.setReal();
        return {};
    }
    QDeadlineTimer deadline(timeoutMs);
    // The first echo request shows the test has read its start from the held clock.
    bool inTime = waitUnlessDone(tools, deadline, [&] { return m_machine->sim().simIcmp().requestCount(QStringLiteral("1.1.1.1")) > 0; });
    for (qint64 at = bufferbloat::ProgressIntervalMs; inTime && tools.busy() && at <= bufferbloat::PhaseLengthMs[0]; at += bufferbloat::ProgressIntervalMs) {
        clock.advance(bufferbloat::ProgressIntervalMs);
        inTime = waitUnlessDone(tools, deadline, [&] { return maps.last().value(QStringLiteral("elapsedSec")).toDouble() * 1000 >= double(at); });
    }
    waitUnlessDone(tools, deadline, [] { return false; });
    clock.setReal();
    return maps;
}

QList<int> filledWith(int count, int value)
{
    return QList<int>(count, value);
}
