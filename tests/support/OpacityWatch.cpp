#include "OpacityWatch.h"

#include "tests/support/LayoutInspector.h"

#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {
// What the window's fades hand the scene graph once they come this close to 1 (see values.js).
constexpr double kSnap = 1.0 / 512;
constexpr int kLoaderLoading = 2; // Loader.Loading

// Whether the object (a child of `holder`) is under way and may still change `item`, which is
// `holder` or an item below it.
bool underWay(const QObject *object, const QQuickItem *holder, const QQuickItem *item)
{
    if (object->inherits("QQuickAbstractAnimation")) {
        const bool endless = object->property("loops").toInt() < 0; // Animation.Infinite
        return object->property("running").toBool() && (holder == item || !endless);
    }
    if (object->inherits("QQuickTransition"))
        return object->property("running").toBool();
    if (object->inherits("QQuickBehavior")) {
        // Its animation runs until the property holds the value the behaviour was last given (in
        // the property's own type: a colour given as a name is held as a colour). One given none
        // since it was set up has nothing under way.
        const QQmlProperty property = object->property("targetProperty").value<QQmlProperty>();
        QVariant target = object->property("targetValue");
        if (!property.isValid() || !target.isValid() || !target.convert(property.propertyMetaType()))
            return false;
        return property.read() != target;
    }
    return false;
}

// Whether anything may still change the item's opacity: something under way on it or on an
// item above it (see the header).
bool mayChange(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickLoader") && up->property("status").toInt() == kLoaderLoading)
            return true;
        const QObjectList children = up->children();
        if (std::any_of(children.cbegin(), children.cend(), [up, item](const QObject *child) { return underWay(child, up, item); }))
            return true;
    }
    return false;
}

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
    look(m_window->contentItem(), nearlyOpaque);
    m_nearlyOpaque = std::move(nearlyOpaque);
}

void OpacityWatch::report(const QString &path, const QString &finding)
{
    if (m_reported.contains(path))
        return;
    m_reported.insert(path);
    m_report(finding);
}

void OpacityWatch::look(QQuickItem *item, QHash<const QQuickItem *, std::pair<QPointer<QQuickItem>, double>> &nearlyOpaque)
{
    if (!item || !item->isVisible())
        return;
    const double opacity = item->opacity();
    if (opacity == 0) {
        // Nothing under it can be seen: only the outermost such item is looked at.
        if (drawsSomething(item) && !mayChange(item)) {
            const QString path = LayoutInspector::pathOf(item);
            report(path, QStringLiteral("%1 is shown at opacity 0 with something drawn in it, which the software scene graph "
                                        "walks at every frame, and nothing under way on it or above it will change that: an "
                                        "item whose fade ends at 0 is hidden")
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
        look(child, nearlyOpaque);
}
