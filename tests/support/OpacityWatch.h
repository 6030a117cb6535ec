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
// It also watches for an item shown at opacity 0 with something drawn in it that nothing will
// change: the software scene graph keeps every shown item's drawing in the list it walks at each
// frame, at opacity 0 as at 1, so a fade that ends at 0 hides its item. What can still change an
// item is something under way on it or on an item above it: an animation (a page's entrance, the
// stack's fade; one that loops forever counts only on the item itself, since a spinner above it
// says nothing about it), a state's transition, a behaviour whose animation has not reached the
// value it was given, or the creation of a loader's content, whose bindings (a `visible` among
// them) have not all run. Such an item is judged by that, not by how long it waits, so a starved
// machine that takes its time is no fault, and an item that nothing will change is one from the
// first frame it is seen.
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
    void look(QQuickItem *item, QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> &nearlyOpaque);
    void report(const QString &path, const QString &finding);

    std::function<void(const QString &)> m_report;
    QQuickWindow *m_window;
    // The window may outlive the watch: its frames then no longer reach it.
    QMetaObject::Connection m_frames;
    // The items drawn a hair below opaque in the last frame, with their opacity then.
    QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> m_nearlyOpaque;
    QSet<QString> m_reported;
};
