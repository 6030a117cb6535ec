#pragma once

#include "FakeService.h"

// A stand-in for the "overlayHelper" root-context property in QML tests.
class FakeOverlayHelper : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool locked MEMBER m_locked NOTIFY lockedChanged)
    Q_PROPERTY(double opacity MEMBER m_opacity NOTIFY opacityChanged)
    Q_PROPERTY(bool hotkeyRegistered MEMBER m_hotkeyRegistered NOTIFY hotkeyRegisteredChanged)

public:
    explicit FakeOverlayHelper(QObject *parent = nullptr);

    Q_INVOKABLE void resetPosition();

signals:
    void lockedChanged();
    void opacityChanged();
    void hotkeyRegisteredChanged();

private:
    bool m_locked = false;
    double m_opacity = 0.9;
    bool m_hotkeyRegistered = false;
};
