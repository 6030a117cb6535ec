#pragma once

#include "platform/Desktop.h"

// What the window enumeration callbacks look for and found.
struct WindowSearch
{
    quint32 processId = 0;
    bool found = false;
};

// Window enumeration callbacks: each sets found and answers false (stop) at the first window of
// the process that matches, true (go on) otherwise.
// A visible, not minimised window that covers the whole monitor it lies on most.
bool findFullScreenWindow(const platform::WindowInfo &window, WindowSearch &search);
// A visible window without an owner and without the tool-window style.
bool findMainWindow(const platform::WindowInfo &window, WindowSearch &search);

// Whether the process is in use on screen: it has the visible, not minimised window in front,
// or a full-screen window.
bool processWindowInUse(quint32 processId);
// Whether the shell reports a full-screen Direct3D program or presentation mode, or a
// full-screen program of another process in front.
bool fullScreenProgramInFront();
