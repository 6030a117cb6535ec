#pragma once

class QWindow;

// Brings the main window forward: shown normal when it was minimised, shown otherwise, then
// raised and asked to take the focus.
void bringWindowForward(QWindow *window);
