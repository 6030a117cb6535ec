#pragma once

#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

class QQuickItem;
class QQuickWindow;

// Watches the opacity each item of a window is drawn at, frame by frame, for one that comes to
// rest at 1 straight from a hair below it (within 1/512). Qt's software scene graph takes an
// item's new opacity only when it differs from the one it holds by more than a float's fuzz (1e-5
// of it), so a fade-in whose last step before its end fell that close to 1 left the item, and all
// it holds, drawn at 0.99999 for as long as it stayed: a difference no one sees, but the raster
// engine draws all of it along its slow paths. Whether a fade's last step falls that close is a
// matter of when the frames come; that it comes within 1/512 is not, for a fade that eases in.
// It also watches for an item shown at opacity 0 over several frames in a row with something
// drawn in it: the software scene graph keeps every shown item's drawing in the list it walks at
// each frame, at opacity 0 as at 1, so a fade that ends at 0 hides its item.
// Items the window does not show are not looked at.
class OpacityWatch
{
public:
    // `report` is told once for each item (by its place in the window) that does it.
    OpacityWatch(QQuickWindow *window, std::function<void(const QString &)> report);
    ~OpacityWatch();
    OpacityWatch(const OpacityWatch &) = delete;
    OpacityWatch &operator=(const OpacityWatch &) = delete;

private:
    void look();
    void look(QQuickItem *item, QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> &nearlyOpaque,
              QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, int>> &transparent);
    void report(const QString &path, const QString &finding);

    std::function<void(const QString &)> m_report;
    QQuickWindow *m_window;
    // The window may outlive the watch: its frames then no longer reach it.
    QMetaObject::Connection m_frames;
    // The items drawn a hair below opaque in the last frame, with their opacity then.
    QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> m_nearlyOpaque;
    // The items shown at opacity 0 with something drawn in them, with how many frames in a row.
    QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, int>> m_transparent;
    QSet<QString> m_reported;
};
