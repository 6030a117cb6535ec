#include "FakeService.h"

#include <QMetaProperty>

void FakeService::record(const QString &name, const QVariantList &arguments)
{
    m_calls.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}});
    emit callsChanged();
}

void FakeService::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}

int FakeService::callCount(const QString &name) const
{
    int count = 0;
    for (const QVariant &call : m_calls) {
        if (call.toMap().value(QStringLiteral("name")).toString() == name)
            ++count;
    }
    return count;
}

QVariantList FakeService::lastArguments(const QString &name) const
{
    for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it) {
        const QVariantMap call = it->toMap();
        if (call.value(QStringLiteral("name")).toString() == name)
            return call.value(QStringLiteral("arguments")).toList();
    }
    return {};
}

void FakeService::keepDefaults()
{
    const QMetaObject *meta = metaObject();
    for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isWritable())
            m_defaults.insert(QString::fromLatin1(property.name()), property.read(this));
    }
}

void FakeService::reset()
{
    for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it)
        setProperty(it.key().toLatin1().constData(), it.value());
    clearCalls();
}
