#pragma once

#include <QObject>

namespace platform {

// Word that the desktop's notification area may have come or gone since it was last asked
// (QSystemTrayIcon::isSystemTrayAvailable() then tells which): a panel that crashes or restarts
// takes the area with it and brings a new one. Where the window system tells of no such change,
// it never fires, and what was read at start stands.
class TrayWatch : public QObject
{
    Q_OBJECT

public:
    explicit TrayWatch(QObject *parent = nullptr);

signals:
    void trayChanged();
};

} // namespace platform
