#pragma once

#include "platform/Desktop.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWindow>

struct ScreenArea;

// The native side of the floating frame-rate window ("overlayHelper"): it never takes focus nor
// shows in the taskbar, lets every click through to the game while locked, stays above other
// topmost windows, follows the mouse while dragged (also while a game holds the mouse), remembers
// its place in physical pixels across screens with other scaling and comes back when a screen
// goes away; Ctrl+Shift+F12 toggles the lock while it is shown. GUI thread only. With
// PACEFIRE_OVERLAY_DEBUG above 0 every event writes an "[overlay]" debug line.
class OverlayWindowHelper : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(bool hotkeyRegistered READ hotkeyRegistered NOTIFY hotkeyRegisteredChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    static constexpr int kHotkeyId = 0x4B57;

    explicit OverlayWindowHelper(QObject *parent = nullptr);
    ~OverlayWindowHelper() override;

    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    bool hotkeyRegistered() const { return m_hotkeyRegistered; }
    bool dragging() const { return m_dragging; }

    Q_INVOKABLE void attach(QWindow *overlay, QWindow *anchor);
    Q_INVOKABLE void prepareShow();
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void dragMove();
    Q_INVOKABLE void endDrag();
    Q_INVOKABLE void resetPosition();
    // The window as the window system sees it: hasWindow, exStyle (hexadecimal), noActivate,
    // toolWindow, topmost, layered, transparent, appWindow, owned, visible, foreground, rect.
    Q_INVOKABLE QVariantMap nativeState() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void lockedChanged();
    void opacityChanged();
    void hotkeyRegisteredChanged();
    void draggingChanged();

private:
    void onVisibleChanged(bool visible);
    void onOverlayDestroyed();
    void teardown();
    void applyLockState();
    void correctStyles();
    void keepOnTop();
    void keepOnTopTick();
    void keepOnScreen();
    void dragPoll();
    void placeAt(QPoint physicalTopLeft, const ScreenArea &area);
    void moveToDefault();
    void registerHotkey();
    void unregisterHotkey();
    bool primaryButtonDown() const;
    void trace(const QString &event) const;

    QPointer<QWindow> m_overlay;
    QPointer<QWindow> m_anchor;
    QTimer m_keepOnTopTimer;
    QTimer m_dragTimer;
    bool m_locked = false;
    double m_opacity = 1.0;
    bool m_hotkeyRegistered = false;
    platform::WindowHandle m_hotkeyWindow = 0;
    bool m_dragging = false;
    bool m_buttonSeenDown = false;
    bool m_captureSeen = false;
    QElapsedTimer m_outside;
    QPoint m_originCursor;
    QPoint m_originTopLeft;
    bool m_debug = false;
};
