#pragma once

#include "FakeService.h"

#include <QVariantMap>

// A stand-in for the "autoClicker" root-context property in QML tests: the state the sidebar's
// badge reads.
class FakeAutoClicker : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool armed MEMBER m_armed NOTIFY statusChanged)
    Q_PROPERTY(QVariantMap status MEMBER m_status NOTIFY statusChanged)

public:
    explicit FakeAutoClicker(QObject *parent = nullptr);

signals:
    void statusChanged();

private:
    bool m_armed = false;
    // What the service shows after every start: disarmed.
    QVariantMap m_status{{QStringLiteral("state"), QStringLiteral("off")}};
};
