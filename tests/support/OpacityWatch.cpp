#include "OpacityWatch.h"

#include "tests/support/LayoutInspector.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
// What the window's fades hand the scene graph once they come this close to 1 (see values.js).
constexpr double kSnap = 1.0 / 512;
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
    look(m_window->contentItem(), nearlyOpaque);
    m_nearlyOpaque = std::move(nearlyOpaque);
}

void OpacityWatch::look(QQuickItem *item, QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> &nearlyOpaque)
{
    if (!item || !item->isVisible())
        return;
    const double opacity = item->opacity();
    if (opacity > 1 - kSnap && opacity < 1) {
        nearlyOpaque.insert(item, {QPointer<QQuickItem>(item), opacity});
    } else if (opacity == 1) {
        const auto before = m_nearlyOpaque.constFind(item);
        if (before != m_nearlyOpaque.constEnd() && before->first == item) {
            const QString path = LayoutInspector::pathOf(item);
            if (!m_reported.contains(path)) {
                m_reported.insert(path);
                m_report(QStringLiteral("%1 came to rest at opacity 1 straight from %2, which the software scene graph "
                                        "keeps: a fade hands an item 1 once it comes within 1/512 of it (Values.opacity)")
                             .arg(path, QString::number(before->second, 'f', 6)));
            }
        }
    }
    for (QQuickItem *child : item->childItems())
        look(child, nearlyOpaque);
}
