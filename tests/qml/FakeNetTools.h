#pragma once

#include "FakeService.h"

#include <QStringList>

// A stand-in for the "netTools" root-context property in QML tests, with the members of
// NetTools (tst_nettools checks that they stay the same). Tests set the maps and busy directly.
class FakeNetTools : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap stability MEMBER m_stability NOTIFY stabilityChanged)
    Q_PROPERTY(QVariantMap dns MEMBER m_dns NOTIFY dnsChanged)
    Q_PROPERTY(QVariantMap bufferbloat MEMBER m_bufferbloat NOTIFY bufferbloatChanged)
    // Addresses of the documentation ranges, so that a text still naming the real service's
    // defaults shows up.
    Q_PROPERTY(QStringList pingHosts MEMBER m_pingHosts CONSTANT)
    // Test control: what the start calls return.
    Q_PROPERTY(bool startResult MEMBER m_startResult)

public:
    explicit FakeNetTools(QObject *parent = nullptr);

signals:
    void busyChanged();
    void stabilityChanged();
    void dnsChanged();
    void bufferbloatChanged();
    void usageEvent(const QString &eventName, const QString &item);

public:
    Q_INVOKABLE bool startStability(int seconds);
    Q_INVOKABLE bool startDnsTest();
    Q_INVOKABLE bool startBufferbloat(bool allowMetered);
    Q_INVOKABLE void dismissBufferbloatConfirm();
    Q_INVOKABLE void cancel();

private:
    bool m_busy = false;
    QVariantMap m_stability{{QStringLiteral("state"), QStringLiteral("idle")}};
    QVariantMap m_dns{{QStringLiteral("state"), QStringLiteral("idle")}};
    QVariantMap m_bufferbloat{{QStringLiteral("state"), QStringLiteral("idle")}};
    bool m_startResult = true;
    QStringList m_pingHosts{QStringLiteral("192.0.2.1"), QStringLiteral("198.51.100.2")};
};
