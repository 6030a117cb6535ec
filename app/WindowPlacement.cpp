#include "app/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Qt's rounding of a scaled coordinate: halves away from zero on the positive side, towards
// positive infinity on the negative one (qRound).
int rounded(qreal value)
{
    return int(std::floor(value + 0.5));
}

// A logical coordinate of the screen in its device pixels, and back (Qt's mapping both ways).
int toDevice(int logical, int origin, qreal ratio)
{
    return origin + rounded((logical - origin) * ratio);
}

int toLogical(int device, int origin, qreal ratio)
{
    return origin + rounded((device - origin) / ratio);
}

// One axis of an area, from the device pixels [start, end) to logical units: the first logical
// coordinate the screen draws at or after `start`, and the longest extent from there that it
// draws before `end`.
std::pair<int, int> logicalSpan(int start, int end, int origin, qreal ratio)
{
    int from = origin + int(std::ceil((start - origin - 0.5) / ratio));
    while (toDevice(from - 1, origin, ratio) >= start)
        --from;
    while (toDevice(from, origin, ratio) < start)
        ++from;
    const int room = end - toDevice(from, origin, ratio);
    int extent = std::max(0, int(std::floor((room + 0.5) / ratio)));
    while (extent > 0 && rounded(extent * ratio) > room)
        --extent;
    while (rounded((extent + 1) * ratio) <= room)
        ++extent;
    return {from, extent};
}

// One axis of a logical area back to the device pixels it certainly covers: Qt rounded the
// device start and length each to the nearest logical pixel, so the start may lie up to half a
// logical pixel either side; the inner bound is the latest start and the earliest end that
// round to what Qt tells.
std::pair<int, int> deviceSpan(int start, int length, int origin, qreal ratio)
{
    int latest = origin + int(std::floor((start - origin + 0.5) * ratio));
    while (toLogical(latest, origin, ratio) > start)
        --latest;
    while (toLogical(latest + 1, origin, ratio) <= start)
        ++latest;
    // A screen's usable area never starts before the screen.
    int earliest = std::max(origin, origin + int(std::ceil((start - origin - 0.5) * ratio)));
    while (earliest > origin && toLogical(earliest - 1, origin, ratio) >= start)
        --earliest;
    while (toLogical(earliest, origin, ratio) < start)
        ++earliest;
    int shortest = std::max(0, int(std::ceil((length - 0.5) * ratio)));
    while (shortest > 0 && rounded((shortest - 1) / ratio) >= length)
        --shortest;
    while (rounded(shortest / ratio) < length)
        ++shortest;
    latest = std::max(latest, earliest);
    return {latest, std::max(0, earliest + shortest - latest)};
}

// A window placed inside the usable logical area, moved back by whole logical pixels where the
// rounding of its offset and of its size together would have the screen draw it a pixel past
// the usable area's right or bottom edge.
QRect drawnInside(QRect window, const ScreenWorkArea &area, const QRect &usable)
{
    while (window.x() > usable.x() && deviceRect(window, area).right() > area.device.right())
        window.translate(-1, 0);
    while (window.y() > usable.y() && deviceRect(window, area).bottom() > area.device.bottom())
        window.translate(0, -1);
    return window;
}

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

// The screen the window belongs to: the one whose usable area it overlaps most, else the nearest.
qsizetype homeArea(const QList<QRect> &usable, const QRect &window)
{
    qsizetype best = 0;
    qint64 bestOverlap = 0;
    for (qsizetype i = 0; i < usable.size(); ++i) {
        const qint64 shared = overlap(usable.at(i), window);
        if (shared > bestOverlap) {
            bestOverlap = shared;
            best = i;
        }
    }
    if (bestOverlap > 0)
        return best;
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < usable.size(); ++i) {
        const qint64 distance = distanceSquared(usable.at(i), window.center());
        if (distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

bool titleBarReachable(const QList<QRect> &usable, const QRect &titleBar)
{
    const int grip = std::min(kTitleBarGrip, titleBar.width());
    return std::any_of(usable.cbegin(), usable.cend(), [&](const QRect &area) {
        const QRect held = area.intersected(titleBar);
        return !held.isEmpty() && held.height() >= titleBar.height() && held.width() >= grip;
    });
}

} // namespace

QRect deviceRect(const QRect &logical, const ScreenWorkArea &area)
{
    return QRect(toDevice(logical.x(), area.origin.x(), area.ratio), toDevice(logical.y(), area.origin.y(), area.ratio),
                 rounded(logical.width() * area.ratio), rounded(logical.height() * area.ratio));
}

QRect usableLogicalArea(const ScreenWorkArea &area)
{
    const qreal ratio = area.ratio > 0 ? area.ratio : 1;
    const QRect &d = area.device;
    const auto [x, width] = logicalSpan(d.x(), d.x() + d.width(), area.origin.x(), ratio);
    const auto [y, height] = logicalSpan(d.y(), d.y() + d.height(), area.origin.y(), ratio);
    return QRect(x, y, width, height);
}

QRect deviceAreaOf(const QRect &logical, QPoint origin, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    const auto [x, width] = deviceSpan(logical.x(), logical.width(), origin.x(), ratio);
    const auto [y, height] = deviceSpan(logical.y(), logical.height(), origin.y(), ratio);
    return QRect(x, y, width, height);
}

WindowPlacement openingPlacement(const WindowPlacementInputs &inputs)
{
    if (inputs.areas.isEmpty())
        return {inputs.window, inputs.minimum};
    const ScreenWorkArea &screen = inputs.areas.first();
    const QRect area = usableLogicalArea(screen);
    const QSize size = inputs.preferred.boundedTo(area.size());
    const QPoint topLeft(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    return {drawnInside(QRect(topLeft, size), screen, area), inputs.minimum.boundedTo(area.size())};
}

WindowPlacement keptPlacement(const WindowPlacementInputs &inputs)
{
    if (inputs.areas.isEmpty())
        return {inputs.window, inputs.minimum};
    QList<QRect> usable;
    for (const ScreenWorkArea &screen : inputs.areas)
        usable << usableLogicalArea(screen);
    const qsizetype home = homeArea(usable, inputs.window);
    const QRect area = usable.at(home);
    const QSize minimum = inputs.minimum.boundedTo(area.size());
    const QRect titleBar = inputs.titleBar.translated(inputs.window.topLeft());
    const QSize size = inputs.window.size().expandedTo(minimum).boundedTo(area.size());
    if (titleBarReachable(usable, titleBar) && size == inputs.window.size())
        return {inputs.window, minimum};
    const int x = std::clamp(inputs.window.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(inputs.window.y(), area.top(), area.top() + area.height() - size.height());
    return {drawnInside(QRect(QPoint(x, y), size), inputs.areas.at(home), area), minimum};
}
