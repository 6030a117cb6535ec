#include "app/WindowActivation.h"

#include <QWindow>

void bringWindowBack(QWindow *window)
{
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else
        window->show();
    window->raise();
}

void bringWindowForward(QWindow *window)
{
    if (!window)
        return;
    bringWindowBack(window);
    window->requestActivate();
}
