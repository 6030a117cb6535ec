#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window stands on the user's screens, as pure decisions over what the screens
// offer: the areas a window may use (a screen without its taskbar and panels). The window is
// placed in the window system's own units, which a scaled screen makes smaller than its pixels;
// what must fit is what the screen draws, in device pixels, where Qt rounds a window's position
// and size each to the nearest pixel.

// One screen's usable area in its device pixels, and how its logical units map onto them: a
// screen's top-left is the same point in both, and each logical pixel past it is `ratio` device
// pixels.
struct ScreenWorkArea
{
    QRect device;
    QPoint origin;
    qreal ratio = 1;
};

struct WindowPlacementInputs
{
    // The area a window may use on each screen; the first is the screen a new window opens on.
    QList<ScreenWorkArea> areas;
    // The window's place and size now, in logical units.
    QRect window;
    // The size and the minimum size the window is designed for.
    QSize preferred;
    QSize minimum;
    // The title bar, in the window's own coordinates: the part the user drags it by, and one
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

// What the screen draws of a window placed at `logical`: Qt rounds its offset from the screen's
// top-left and its size each to the nearest device pixel.
QRect deviceRect(const QRect &logical, const ScreenWorkArea &area);

// The largest logical area whose windows, placed from its top-left, the screen draws inside its
// usable area: its edges rounded inwards, in device pixels.
QRect usableLogicalArea(const ScreenWorkArea &area);

// The usable area in device pixels where the window system tells only its logical one (Qt's
// availableGeometry, rounded from the device pixels to the nearest logical pixel): the smallest
// area that rounds to it, so that a window fitted to it never overhangs the one it stands for.
QRect deviceAreaOf(const QRect &logical, QPoint origin, qreal ratio);

// A window that opens: centred in the first area, at its designed size where that fits and the
// area's size otherwise; its minimum never larger than the area. No area leaves it as it is.
WindowPlacement openingPlacement(const WindowPlacementInputs &inputs);

// A window already placed, after a screen changed, came or went, or when the window is shown
// again: it stays where it is while a screen holds its title bar and its size fits the screen it
// is on (and that screen's minimum); otherwise it is brought wholly onto the screen it overlaps
// most (the nearest one when it overlaps none), at a size that fits there. Its minimum follows
// that screen.
WindowPlacement keptPlacement(const WindowPlacementInputs &inputs);
