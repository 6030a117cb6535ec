#include "PropertyWatch.h"

#include <QQmlProperty>

PropertyWatch::PropertyWatch(QObject *owner, const char *property, std::function<void()> changed)
    : QObject(owner)
    , m_changed(std::move(changed))
{
    QQmlProperty(owner, QString::fromLatin1(property)).connectNotifySignal(this, SLOT(fire()));
}

void PropertyWatch::fire()
{
    m_changed();
}
