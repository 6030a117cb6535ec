// The notification area as Qt's platform plugins see it. On X11 the area is the client that owns
// the selection _NET_SYSTEM_TRAY_S<screen>; Qt's X11 plugin follows that owner (the MANAGER
// message a new one sends, the destruction of the old one's window) and tells of each change
// through its native interface's signal systemTrayWindowChanged(QScreen *), after which
// QSystemTrayIcon::isSystemTrayAvailable() reads the new owner. Qt names the signal on no public
// class: it is found by name, and a plugin without it (Windows, whose taskbar gives its icons
// back itself when it restarts; the offscreen platform) leaves the watch silent.

#include "platform/TrayWatch.h"

#include <QGuiApplication>
#include <QMetaMethod>

namespace platform {

TrayWatch::TrayWatch(QObject *parent)
    : QObject(parent)
{
    // QPlatformNativeInterface derives from QObject alone, and its header is not public: the
    // object is taken as the QObject it is.
    auto *native = reinterpret_cast<QObject *>(QGuiApplication::platformNativeInterface());
    if (!native)
        return;
    const QMetaObject *meta = native->metaObject();
    const int index = meta->indexOfSignal("systemTrayWindowChanged(QScreen*)");
    if (index < 0)
        return;
    connect(native, meta->method(index), this, QMetaMethod::fromSignal(&TrayWatch::trayChanged));
}

} // namespace platform
