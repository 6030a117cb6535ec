#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class ProgramDriver;
class QQuickItem;

// What a drive does on one page of the window: finds the page's items by name, scrolls the
// page's scroll view and clicks once a user could. The page is its root item by name (the whole
// window without one), and only once it is built: a page the shell still builds under its
// loading cover shows its model's defaults and does not answer clicks yet.
class PageDriver
{
public:
    explicit PageDriver(ProgramDriver &driver, QString rootName = QString(), QString scrollName = QString(), qreal above = 160);

    QQuickItem *root() const;
    // An item below the page's root, through the item tree, which also holds what views,
    // repeaters and loaders create.
    QQuickItem *named(const QString &name) const;
    // An item of the page or, failing that, of the window: popups over the page live in the
    // window's overlay, outside the page.
    QQuickItem *anywhere(const QString &name) const;
    // The visible items of that name below the page's root, as a view or a repeater makes them
    // (the cards of a list).
    QList<QQuickItem *> shownAll(const QString &name) const;
    // The first of them whose property holds the value; null when none does.
    QQuickItem *shownWith(const QString &name, const char *property, const QVariant &value) const;
    // The named item's text; empty while it is missing.
    QString textOf(const QString &name) const;
    // Whether the named item is there and visible.
    bool shown(const QString &name) const;

    // Scrolls the page so that the item stands `above` px below the view's top; to the top
    // without an item.
    void scrollTo(QQuickItem *target) const;
    // Clicks the item once it is shown, enabled, in view (unless `scroll` is false: a dialog over
    // the page does not scroll) and steady; false until then, so that a step polls again.
    bool click(QQuickItem *target, bool scroll = true) const;
    bool clickNamed(const QString &name) const;
    // One click per step (each step keeps its own flag): the first that lands, then only the
    // step's condition.
    bool clickOnce(bool &clicked, const QString &name) const;

private:
    ProgramDriver &m_driver;
    QString m_rootName;
    QString m_scrollName;
    qreal m_above;
};
