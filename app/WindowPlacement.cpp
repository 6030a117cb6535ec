#include "app/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace {

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// How far a point lies from an area, squared; 0 inside it.
qint64 distanceSquared(const QRect &area, const QPoint &point)
{
    const qint64 dx = std::max({qint64(area.left()) - point.x(), qint64(0), qint64(point.x()) - area.right()});
    const qint64 dy = std::max({qint64(area.top()) - point.y(), qint64(0), qint64(point.y()) - area.bottom()});
    return dx * dx + dy * dy;
}

// The screen the window belongs to: the one it overlaps most, else the nearest.
QRect homeArea(const QList<QRect> &areas, const QRect &window)
{
    QRect best;
    qint64 bestOverlap = 0;
    for (const QRect &area : areas) {
        const qint64 shared = overlap(area, window);
        if (shared > bestOverlap) {
            bestOverlap = shared;
            best = area;
        }
    }
    if (bestOverlap > 0)
        return best;
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (const QRect &area : areas) {
        const qint64 distance = distanceSquared(area, window.center());
        if (distance < nearest) {
            nearest = distance;
            best = area;
        }
    }
    return best;
}

bool titleBarReachable(const QList<QRect> &areas, const QRect &titleBar)
{
    const int grip = std::min(kTitleBarGrip, titleBar.width());
    return std::any_of(areas.cbegin(), areas.cend(), [&](const QRect &area) {
        const QRect held = area.intersected(titleBar);
        return !held.isEmpty() && held.height() >= titleBar.height() && held.width() >= grip;
    });
}

} // namespace

WindowPlacement openingPlacement(const WindowPlacementInputs &inputs)
{
    if (inputs.areas.isEmpty())
        return {inputs.window, inputs.minimum};
    const QRect area = inputs.areas.first();
    const QSize size = inputs.preferred.boundedTo(area.size());
    const QPoint topLeft(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    return {QRect(topLeft, size), inputs.minimum.boundedTo(area.size())};
}

WindowPlacement keptPlacement(const WindowPlacementInputs &inputs)
{
    if (inputs.areas.isEmpty())
        return {inputs.window, inputs.minimum};
    const QRect area = homeArea(inputs.areas, inputs.window);
    const QSize minimum = inputs.minimum.boundedTo(area.size());
    const QRect titleBar = inputs.titleBar.translated(inputs.window.topLeft());
    const QSize size = inputs.window.size().expandedTo(minimum).boundedTo(area.size());
    if (titleBarReachable(inputs.areas, titleBar) && size == inputs.window.size())
        return {inputs.window, minimum};
    const int x = std::clamp(inputs.window.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(inputs.window.y(), area.top(), area.top() + area.height() - size.height());
    return {QRect(QPoint(x, y), size), minimum};
}
