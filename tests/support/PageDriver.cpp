#include "tests/support/PageDriver.h"

#include "tests/support/ProgramDriver.h"

#include <QQuickItem>
#include <QQuickWindow>

PageDriver::PageDriver(ProgramDriver &driver, QString rootName, QString scrollName, qreal above)
    : m_driver(driver)
    , m_rootName(std::move(rootName))
    , m_scrollName(std::move(scrollName))
    , m_above(above)
{
}

QQuickItem *PageDriver::root() const
{
    QQuickWindow *window = m_driver.window();
    if (!window)
        return nullptr;
    if (m_rootName.isEmpty())
        return window->contentItem();
    // A page a Loader made is not always an object child of the window.
    QQuickItem *found = m_driver.item(m_rootName);
    if (!found)
        found = ProgramDriver::findItem(window->contentItem(), m_rootName);
    return found && ProgramDriver::built(found) ? found : nullptr;
}

QQuickItem *PageDriver::named(const QString &name) const
{
    QQuickItem *page = root();
    return page ? ProgramDriver::findItem(page, name) : nullptr;
}

QQuickItem *PageDriver::anywhere(const QString &name) const
{
    if (QQuickItem *found = named(name))
        return found;
    if (QQuickItem *found = m_driver.item(name))
        return found;
    return m_driver.window() ? ProgramDriver::findItem(m_driver.window()->contentItem(), name) : nullptr;
}

QList<QQuickItem *> PageDriver::shownAll(const QString &name) const
{
    QList<QQuickItem *> shown;
    if (QQuickItem *page = root()) {
        for (QQuickItem *item : ProgramDriver::findItems(page, name)) {
            if (item->isVisible())
                shown.append(item);
        }
    }
    return shown;
}

QQuickItem *PageDriver::shownWith(const QString &name, const char *property, const QVariant &value) const
{
    for (QQuickItem *item : shownAll(name)) {
        if (item->property(property) == value)
            return item;
    }
    return nullptr;
}

QString PageDriver::textOf(const QString &name) const
{
    return ProgramDriver::textOf(named(name));
}

bool PageDriver::shown(const QString &name) const
{
    return ProgramDriver::shown(named(name));
}

void PageDriver::scrollTo(QQuickItem *target) const
{
    m_driver.scrollIntoView(m_scrollName, target, m_above);
}

bool PageDriver::click(QQuickItem *target, bool scroll) const
{
    return m_driver.clickWhenSteady(target, scroll ? m_scrollName : QString(), m_above);
}

bool PageDriver::clickNamed(const QString &name) const
{
    return click(named(name));
}

bool PageDriver::clickOnce(bool &clicked, const QString &name) const
{
    if (!clicked)
        clicked = clickNamed(name);
    return clicked;
}
