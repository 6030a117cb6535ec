#include "app/WindowActivation.h"

#include <QWindow>

void bringWindowForward(QWindow *window)
{
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
}
