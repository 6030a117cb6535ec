#pragma once

class QWindow;

// Brings the main window forward: shown normal when it was minimised, shown otherwise, then
// raised and asked to take the focus.
void bringWindowForward(QWindow *window);
// The same without asking for the focus: the window is put back in view (a window that lost its
// notification area) but what the user is doing keeps the keyboard.
void bringWindowBack(QWindow *window);
