#pragma once

#include "platform/Event.h"
#include "features/nettools/NetToolsConfig.h"

#include <QObject>
#include <QVariantMap>

class QThread;

// The network tools: connection stability, DNS resolver comparison and bufferbloat under load.
// One test runs at a time, on a thread of its own; each test reports through its map, replaced
// whole on the GUI thread and announced by its change signal. The service keeps nothing on disk.
class NetTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap stability READ stability NOTIFY stabilityChanged)
    Q_PROPERTY(QVariantMap dns READ dns NOTIFY dnsChanged)
    Q_PROPERTY(QVariantMap bufferbloat READ bufferbloat NOTIFY bufferbloatChanged)
    // The two public hosts the stability and bufferbloat tests ping, first host first: what the
    // cards' texts name.
    Q_PROPERTY(QStringList pingHosts READ pingHosts CONSTANT)

public:
    explicit NetTools(QObject *parent = nullptr);
    explicit NetTools(const NetToolsConfig &config, QObject *parent = nullptr);
    // Ends a running test through the cancel event and waits for its thread.
    ~NetTools() override;

    bool busy() const { return m_worker != nullptr; }
    QVariantMap stability() const { return m_stability; }
    QVariantMap dns() const { return m_dns; }
    QVariantMap bufferbloat() const { return m_bufferbloat; }
    QStringList pingHosts() const { return {m_config.primaryResolver, m_config.secondaryResolver}; }

signals:
    void busyChanged();
    void stabilityChanged();
    void dnsChanged();
    void bufferbloatChanged();
    // For the usage analytics of Backend.
    void usageEvent(const QString &eventName, const QString &item);

public:
    // seconds: 30, 60 or 180.
    Q_INVOKABLE bool startStability(int seconds);
    Q_INVOKABLE bool startDnsTest();
    // Without allowMetered, a connection not known to be unmetered asks first ("meteredConfirm").
    Q_INVOKABLE bool startBufferbloat(bool allowMetered);
    Q_INVOKABLE void dismissBufferbloatConfirm();
    Q_INVOKABLE void cancel();

private:
    bool launch(void (NetTools::*body)(int), int argument);
    void onThreadFinished();

    // Test bodies, on the worker thread.
    void runStability(int seconds);
    void runDnsTest(int);
    void runBufferbloat(int);
    // From the worker: replaces a map on the GUI thread and announces it.
    void publish(QVariantMap NetTools::*field, void (NetTools::*changed)(), const QVariantMap &map);

    // Read by the worker: never changed after construction.
    const NetToolsConfig m_config;
    QThread *m_worker = nullptr;
    platform::Event m_cancelEvent;
    QVariantMap m_stability;
    QVariantMap m_dns;
    QVariantMap m_bufferbloat;
};
