#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QPoint>
#include <QSize>

class QScreen;

// Where the floating frame-rate window goes, in physical pixels across screens with different
// scaling.

// One screen as the overlay sees it: the monitor and its work area in physical pixels (right and
// bottom just outside), its logical top-left and its device pixel ratio.
struct ScreenArea
{
    platform::ScreenRect monitor;
    platform::ScreenRect work;
    QPoint logicalTopLeft;
    qreal ratio = 1;
    QScreen *screen = nullptr;
};

// The screens Qt knows, in its order; a screen without a monitor area is left out.
QList<ScreenArea> currentScreenAreas();

// A logical size in physical pixels, each dimension rounded up.
QSize physicalSize(QSize logical, qreal ratio);
// The top-left that keeps a window of that size inside the monitor.
QPoint clampIntoMonitor(QPoint topLeft, QSize size, const ScreenArea &area);
// A physical point of the screen in logical coordinates.
QPoint logicalPosition(QPoint physical, const ScreenArea &area);
// The bottom-right corner of the work area, 24 logical pixels in.
QPoint defaultPhysicalPosition(const ScreenArea &area, QSize size);
// The index of the screen whose monitor holds the point; -1 for none.
qsizetype areaContaining(const QList<ScreenArea> &areas, QPoint point);
// The index of the screen whose monitor lies nearest to the point (the first on a tie); -1
// without screens.
qsizetype nearestArea(const QList<ScreenArea> &areas, QPoint point);
