#include "OpacityWatch.h"

#include "tests/support/LayoutInspector.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {
// What the window's fades hand the scene graph once they come this close to 1 (see values.js).
constexpr double kSnap = 1.0 / 512;
// The frames in a row an item may stay shown at opacity 0: about two seconds of the window's
// ambient steps, which lets an item wait at 0 for its turn in an entrance (the splash's, a page's
// staggered one on a loaded machine) and finds one left there.
constexpr int kTransparentFrames = 50;

bool drawsSomething(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    if (item->flags() & QQuickItem::ItemHasContents)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), drawsSomething);
}
} // namespace

OpacityWatch::OpacityWatch(QQuickWindow *window, std::function<void(const QString &)> report)
    : m_report(std::move(report))
    , m_window(window)
{
    // Each frame's values as the scene graph takes them, in the same thread and moment.
    m_frames = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this] { look(); }, Qt::DirectConnection);
}

OpacityWatch::~OpacityWatch()
{
    QObject::disconnect(m_frames);
}

void OpacityWatch::look()
{
    QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> nearlyOpaque;
    QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, int>> transparent;
    look(m_window->contentItem(), nearlyOpaque, transparent);
    m_nearlyOpaque = std::move(nearlyOpaque);
    m_transparent = std::move(transparent);
}

void OpacityWatch::report(const QString &path, const QString &finding)
{
    if (m_reported.contains(path))
        return;
    m_reported.insert(path);
    m_report(finding);
}

void OpacityWatch::look(QQuickItem *item, QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> &nearlyOpaque,
                        QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, int>> &transparent)
{
    if (!item || !item->isVisible())
        return;
    const double opacity = item->opacity();
    if (opacity == 0) {
        // Nothing under it can be seen: only the outermost such item is looked at.
        if (!drawsSomething(item))
            return;
        const auto before = m_transparent.constFind(item);
        const int frames = before != m_transparent.constEnd() && before->first == item ? before->second + 1 : 1;
        transparent.insert(item, {QPointer<QQuickItem>(item), frames});
        if (frames == kTransparentFrames) {
            const QString path = LayoutInspector::pathOf(item);
            report(path, QStringLiteral("%1 stays shown at opacity 0 with something drawn in it, which the software scene "
                                        "graph walks at every frame: an item whose fade ends at 0 is hidden")
                             .arg(path));
        }
        return;
    }
    if (opacity > 1 - kSnap && opacity < 1) {
        nearlyOpaque.insert(item, {QPointer<QQuickItem>(item), opacity});
    } else if (opacity == 1) {
        const auto before = m_nearlyOpaque.constFind(item);
        if (before != m_nearlyOpaque.constEnd() && before->first == item) {
            const QString path = LayoutInspector::pathOf(item);
            report(path, QStringLiteral("%1 came to rest at opacity 1 straight from %2, which the software scene graph "
                                        "keeps: a fade hands an item 1 once it comes within 1/512 of it (Values.opacity)")
                             .arg(path, QString::number(before->second, 'f', 6)));
        }
    }
    for (QQuickItem *child : item->childItems())
        look(child, nearlyOpaque, transparent);
}
