#include "features/nettools/NetTools.h"

#include "features/nettools/BufferbloatPlan.h"
#include "features/nettools/BufferbloatTest.h"
#include "features/nettools/DnsTest.h"
#include "features/nettools/StabilityTest.h"

#include <QThread>

NetTools::NetTools(QObject *parent)
    : NetTools(NetToolsConfig(), parent)
{
}

NetTools::NetTools(const NetToolsConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_stability{{QStringLiteral("state"), QStringLiteral("idle")}}
    , m_dns{{QStringLiteral("state"), QStringLiteral("idle")}}
    , m_bufferbloat(bufferbloatPlanMap(QStringLiteral("idle"), config.speedTestHost))
{
}

NetTools::~NetTools()
{
    m_cancelEvent.set();
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

bool NetTools::startStability(int seconds)
{
    if (seconds != 30 && seconds != 60 && seconds != 180)
        return false;
    if (!launch(&NetTools::runStability, seconds))
        return false;
    dismissBufferbloatConfirm();
    m_stability = {{QStringLiteral("state"), QStringLiteral("running")},
                   {QStringLiteral("seconds"), seconds},
                   {QStringLiteral("elapsedSec"), 0}};
    emit stabilityChanged();
    return true;
}

bool NetTools::startDnsTest()
{
    if (!launch(&NetTools::runDnsTest, 0))
        return false;
    dismissBufferbloatConfirm();
    m_dns = {{QStringLiteral("state"), QStringLiteral("running")}, {QStringLiteral("progress"), 0.0}};
    emit dnsChanged();
    return true;
}

bool NetTools::startBufferbloat(bool allowMetered)
{
    if (m_worker)
        return false;
    if (!allowMetered) {
        const QString cost = checkConnectionCost();
        if (cost != QLatin1String("unmetered")) {
            m_bufferbloat = bufferbloatPlanMap(QStringLiteral("meteredConfirm"), m_config.speedTestHost);
            m_bufferbloat.insert(QStringLiteral("meteredReason"), cost);
            emit bufferbloatChanged();
            return false;
        }
    }
    if (!launch(&NetTools::runBufferbloat, 0))
        return false;
    m_bufferbloat = bufferbloatPlanMap(QStringLiteral("running"), m_config.speedTestHost);
    m_bufferbloat.insert(QStringLiteral("phase"), QStringLiteral("idle"));
    m_bufferbloat.insert(QStringLiteral("elapsedSec"), 0);
    emit bufferbloatChanged();
    emit usageEvent(QStringLiteral("bufferbloat_test_started"), QString());
    return true;
}

void NetTools::dismissBufferbloatConfirm()
{
    if (m_bufferbloat.value(QStringLiteral("state")).toString() != QLatin1String("meteredConfirm"))
        return;
    m_bufferbloat = bufferbloatPlanMap(QStringLiteral("idle"), m_config.speedTestHost);
    emit bufferbloatChanged();
}

void NetTools::cancel()
{
    if (m_worker)
        m_cancelEvent.set();
    else
        dismissBufferbloatConfirm();
}

bool NetTools::launch(void (NetTools::*body)(int), int argument)
{
    if (m_worker)
        return false;
    m_cancelEvent.reset();
    m_worker = QThread::create([this, body, argument] { (this->*body)(argument); });
    // Emitted by the ending thread, so the slot runs queued on this object's thread.
    connect(m_worker, &QThread::finished, this, &NetTools::onThreadFinished);
    m_worker->start(QThread::InheritPriority);
    emit busyChanged();
    return true;
}

void NetTools::onThreadFinished()
{
    if (!m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    emit busyChanged();
}

void NetTools::runStability(int seconds)
{
    runStabilityTest(seconds, m_config, m_cancelEvent, [this](const QVariantMap &map) { publish(&NetTools::m_stability, &NetTools::stabilityChanged, map); });
}

void NetTools::runDnsTest(int)
{
    ::runDnsTest(m_config, m_cancelEvent, [this](const QVariantMap &map) { publish(&NetTools::m_dns, &NetTools::dnsChanged, map); });
}

void NetTools::runBufferbloat(int)
{
    BufferbloatTest test(m_config, m_cancelEvent, [this](const QVariantMap &map) {
        publish(&NetTools::m_bufferbloat, &NetTools::bufferbloatChanged, map);
    });
    test.run();
}

// Posted to this object, so maps reach the GUI thread in the order the worker published them,
// and maps still queued when the service is destroyed go with it.
void NetTools::publish(QVariantMap NetTools::*field, void (NetTools::*changed)(), const QVariantMap &map)
{
    QMetaObject::invokeMethod(
        this,
        [this, field, changed, map] {
            this->*field = map;
            emit(this->*changed)();
        },
        Qt::QueuedConnection);
}
