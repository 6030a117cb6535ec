#include "features/input/OverlayPlacement.h"

#include "platform/NativeWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMarginLogical = 24;

int roundedUp(qreal value)
{
    return int(std::ceil(value));
}

// Halves away from zero.
int rounded(qreal value)
{
    return int(std::lround(value));
}

} // namespace

QList<ScreenArea> currentScreenAreas()
{
    QList<ScreenArea> areas;
    for (QScreen *screen : QGuiApplication::screens()) {
        ScreenArea area;
        area.screen = screen;
        area.ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
        const QRect geometry = screen->geometry();
        area.logicalTopLeft = geometry.topLeft();
        if (const std::optional<platform::MonitorInfo> monitor = platform::screenMonitor(screen)) {
            area.monitor = monitor->rect;
            area.work = monitor->workArea;
        } else {
            const QPoint origin = geometry.topLeft();
            area.monitor = {origin.x(), origin.y(), origin.x() + roundedUp(geometry.width() * area.ratio),
                            origin.y() + roundedUp(geometry.height() * area.ratio)};
            const QRect available = screen->availableGeometry();
            const int left = origin.x() + rounded((available.x() - origin.x()) * area.ratio);
            const int top = origin.y() + rounded((available.y() - origin.y()) * area.ratio);
            area.work = {left, top, left + roundedUp(available.width() * area.ratio),
                         top + roundedUp(available.height() * area.ratio)};
        }
        if (!area.monitor.isEmpty())
            areas << area;
    }
    return areas;
}

QSize physicalSize(QSize logical, qreal ratio)
{
    return {roundedUp(logical.width() * ratio), roundedUp(logical.height() * ratio)};
}

QPoint clampIntoMonitor(QPoint topLeft, QSize size, const ScreenArea &area)
{
    const platform::ScreenRect &m = area.monitor;
    return {std::max(std::min(topLeft.x(), m.right - size.width()), m.left),
            std::max(std::min(topLeft.y(), m.bottom - size.height()), m.top)};
}

QPoint logicalPosition(QPoint physical, const ScreenArea &area)
{
    return area.logicalTopLeft
        + QPoint(rounded((physical.x() - area.monitor.left) / area.ratio), rounded((physical.y() - area.monitor.top) / area.ratio));
}

QPoint defaultPhysicalPosition(const ScreenArea &area, QSize size)
{
    const int margin = rounded(kMarginLogical * area.ratio);
    return {std::max(area.work.right - margin - size.width(), area.work.left),
            std::max(area.work.bottom - margin - size.height(), area.work.top)};
}

qsizetype areaContaining(const QList<ScreenArea> &areas, QPoint point)
{
    for (qsizetype i = 0; i < areas.size(); ++i) {
        if (areas.at(i).monitor.contains({point.x(), point.y()}))
            return i;
    }
    return -1;
}

qsizetype nearestArea(const QList<ScreenArea> &areas, QPoint point)
{
    qsizetype best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const platform::ScreenRect &m = areas.at(i).monitor;
        const qint64 dx = point.x() < m.left ? m.left - point.x() : point.x() >= m.right ? point.x() - (m.right - 1) : 0;
        const qint64 dy = point.y() < m.top ? m.top - point.y() : point.y() >= m.bottom ? point.y() - (m.bottom - 1) : 0;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = i;
        }
    }
    return best;
}
