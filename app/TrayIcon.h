#pragma once

#include <QList>

#include <memory>

class Backend;
class QAction;
class QMenu;
class QQuickWindow;
class QSystemTrayIcon;

// The notification-area icon and its menu: show or hide the window, open the optimization or
// the cleaning page, and exit through the same busy gate as the window's own quit. Its tooltip
// shows the live figures and it shows the balloons Backend asks for. Without a main window only
// the texts, the exit, the tooltip and the balloons are wired. Where the desktop has no
// notification area the icon does not show; it follows the area as it comes and goes (a panel
// that crashes or restarts), and so does what the service tells the window about it; a window
// hidden in an area that goes is shown again.
class TrayIcon
{
public:
    TrayIcon(Backend &backend, QQuickWindow *window);
    ~TrayIcon();

    TrayIcon(const TrayIcon &) = delete;
    TrayIcon &operator=(const TrayIcon &) = delete;

    // Made visible only once the interface is ready, just before the event loop runs, and from
    // then on whenever the desktop has a notification area; tells the service whether it has.
    void show();
    // Taken away for good: the program is ending.
    void hide();

    QSystemTrayIcon *icon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }
    // The four entries in menu order: show/hide, open optimization, open cleaning, exit.
    QList<QAction *> entries() const;

private:
    void updateTrayTexts();
    void followTray();

    Backend &m_backend;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_showHide = nullptr;
    QAction *m_openOptimization = nullptr;
    QAction *m_openCleaning = nullptr;
    QAction *m_exit = nullptr;
    bool m_shown = false;
};
