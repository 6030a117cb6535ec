#include "app/IncubationPacer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>

namespace {

bool isLayout(const QQuickItem *item)
{
    return item && item->inherits("QQuickLayout");
}

// Deepest first, so that each layout polished takes the hints of what it holds as they now are.
// With `hidden`, what does not show is left for later and handed to it. Only a layout that another
// layout holds is polished: one that none holds polishes itself whenever it is out of date, and
// each polish of it that comes with nothing changed from outside counts, for Qt, as a round of a
// loop; polished here after every creation as well, a page's column whose cards complete one after
// another before a frame took those rounds for a loop and was given up ("Polish loop detected").
void settleLayouts(QQuickItem *item, QList<QPointer<QQuickItem>> *hidden)
{
    if (hidden && !item->isVisible()) {
        hidden->append(item);
        return;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        settleLayouts(child, hidden);
    if (isLayout(item) && isLayout(item->parentItem()))
        item->ensurePolished();
}

} // namespace

IncubationPacer::IncubationPacer(std::chrono::milliseconds slice, QObject *parent)
    : QObject(parent)
    , m_slice(slice)
{
    // A zero interval: the next slice comes on the loop's next turn, after what is already due.
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &IncubationPacer::buildSlice);
}

void IncubationPacer::attach(QQmlEngine &engine)
{
    m_engine = &engine;
    engine.setIncubationController(this);
    // After the event loop has ended no timer fires, so no build starts after this one.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &IncubationPacer::finishAll);
}

void IncubationPacer::incubatingObjectCountChanged(int count)
{
    if (count < m_count)
        m_completed = true;
    m_count = count;
    // A creation completed outside a slice (a loader made to finish at once) is settled on the
    // next turn all the same.
    if (count > 0 || m_completed)
        m_turn.start();
}

void IncubationPacer::settleAfterChange()
{
    m_textsChanged = true;
    m_turn.start();
}

void IncubationPacer::buildSlice()
{
    if (incubatingObjectCount() > 0)
        incubateFor(int(m_slice.count()));
    if (m_completed) {
        settleCompleted();
    } else if (m_textsChanged) {
        settleShown();
    } else if (incubatingObjectCount() == 0 && !m_hidden.isEmpty()) {
        // What does not show, one part a turn: a page built ahead holds hundreds of layouts.
        if (QQuickItem *item = m_hidden.takeFirst())
            settleLayouts(item, nullptr);
    }
    stopWhenIdle();
}

void IncubationPacer::stopWhenIdle()
{
    if (incubatingObjectCount() == 0 && m_hidden.isEmpty() && !m_completed && !m_textsChanged)
        m_turn.stop();
}

void IncubationPacer::settleWindows(QList<QPointer<QQuickItem>> *hidden)
{
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && qmlEngine(quick) == m_engine)
            settleLayouts(quick->contentItem(), hidden);
    }
}

void IncubationPacer::settleCompleted()
{
    if (!m_completed)
        return;
    m_completed = false;
    m_textsChanged = false;
    if (!m_engine)
        return;
    // What shows is settled at once. Once nothing more is being built, what does not show (the
    // pages built ahead) is settled too, in later turns: no later creation can disturb it then.
    m_hidden.clear();
    const bool buildingOn = incubatingObjectCount() > 0;
    QList<QPointer<QQuickItem>> hidden;
    settleWindows(&hidden);
    if (!buildingOn)
        m_hidden = hidden;
}

void IncubationPacer::settleShown()
{
    if (!m_textsChanged)
        return;
    m_textsChanged = false;
    if (!m_engine)
        return;
    // What does not show is left as it is: the pages built ahead hold hundreds of layouts, too
    // many to settle again at every change of language.
    QList<QPointer<QQuickItem>> notShown;
    settleWindows(&notShown);
}

void IncubationPacer::finishAll()
{
    // No time limit: the creations run until none is left, those they start on completion
    // (a list's delegates, a page's inner loaders) included.
    std::atomic<bool> building = true;
    while (incubatingObjectCount() > 0)
        incubateWhile(&building);
    settleCompleted();
    settleShown();
    while (!m_hidden.isEmpty()) {
        if (QQuickItem *item = m_hidden.takeFirst())
            settleLayouts(item, nullptr);
    }
    stopWhenIdle();
}

