#pragma once

#include "FakeService.h"

#include <QVariantMap>

// A stand-in for the "overlayHelper" root-context property in QML tests: it records the calls
// and keeps the drag state the way the native helper does (a drag only while unlocked).
class FakeOverlayHelper : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool locked MEMBER m_locked NOTIFY lockedChanged)
    Q_PROPERTY(double opacity MEMBER m_opacity NOTIFY opacityChanged)
    Q_PROPERTY(bool hotkeyRegistered MEMBER m_hotkeyRegistered NOTIFY hotkeyRegisteredChanged)
    Q_PROPERTY(bool dragging MEMBER m_dragging NOTIFY draggingChanged)

public:
    explicit FakeOverlayHelper(QObject *parent = nullptr);

    Q_INVOKABLE void attach(QObject *overlay, QObject *anchor);
    Q_INVOKABLE void prepareShow();
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void dragMove();
    Q_INVOKABLE void endDrag();
    Q_INVOKABLE void resetPosition();
    Q_INVOKABLE QVariantMap nativeState() const { return {{QStringLiteral("hasWindow"), false}}; }

signals:
    void lockedChanged();
    void opacityChanged();
    void hotkeyRegisteredChanged();
    void draggingChanged();

private:
    void setDragging(bool dragging);

    bool m_locked = false;
    double m_opacity = 1.0;
    bool m_hotkeyRegistered = false;
    bool m_dragging = false;
};
