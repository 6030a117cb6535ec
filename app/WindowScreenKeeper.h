#pragma once

#include <QObject>
#include <QSize>

class QQuickWindow;
class QScreen;

// Keeps the main window on the user's screens: it opens inside the area its screen lets windows
// use (without the taskbar and panels) at every scale, and it comes back onto a screen when the
// screens change or when it is shown again from a place no screen shows any more. Its minimum
// size never exceeds the screen it is on. The window's designed size and minimum are those it
// has when the keeper is made.
class WindowScreenKeeper : public QObject
{
public:
    explicit WindowScreenKeeper(QQuickWindow *window);

private:
    void watch(QScreen *screen);
    void keep();

    QQuickWindow *m_window;
    QSize m_preferred;
    QSize m_minimum;
    bool m_keepQueued = false;
};
