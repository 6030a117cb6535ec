#include "BufferbloatFixture.h"

#include <QDeadlineTimer>
#include <QTest>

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
    QObject::connect(&tools, &NetTools::bufferbloatChanged, &context, [&] {
        maps.append(tools.bufferbloat());
        if (onMap)
            onMap(tools, maps.last());
    });
    if (!tools.startBufferbloat(true))
        return {};
    QDeadlineTimer deadline(timeoutMs);
    while (tools.busy() && !deadline.hasExpired())
        QTest::qWait(20);
    return maps;
}

QList<int> filledWith(int count, int value)
{
    return QList<int>(count, value);
}
