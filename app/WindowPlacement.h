#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the main window stands on the user's screens, as pure decisions over what the screens
// offer: the areas a window may use (a screen without its taskbar and panels), in the window
// system's own units, which a scaled screen makes smaller than its pixels.
struct WindowPlacementInputs
{
    // The area a window may use on each screen; the first is the screen a new window opens on.
    QList<QRect> areas;
    // The window's place and size now.
    QRect window;
    // The size and the minimum size the window is designed for.
    QSize preferred;
    QSize minimum;
    // The title bar, in the window's own coordinates: the part the user drags it by, and the one
    // that holds its minimise and close buttons.
    QRect titleBar;
};

struct WindowPlacement
{
    QRect window;
    QSize minimum;
};

// The title bar is reachable when a screen's area holds it at its whole height over at least
// this width (or all of it, for a narrower one): enough to take hold of it and move the window.
inline constexpr int kTitleBarGrip = 120;

// A window that opens: centred in the first area, at its designed size where that fits and the
// area's size otherwise; its minimum never larger than the area. No area leaves it as it is.
WindowPlacement openingPlacement(const WindowPlacementInputs &inputs);

// A window already placed, after a screen changed, came or went, or when the window is shown
// again: it stays where it is while a screen holds its title bar and its size fits the screen it
// is on (and that screen's minimum); otherwise it is brought wholly onto the screen it overlaps
// most (the nearest one when it overlaps none), at a size that fits there. Its minimum follows
// that screen.
WindowPlacement keptPlacement(const WindowPlacementInputs &inputs);
