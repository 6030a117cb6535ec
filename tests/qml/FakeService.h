#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// Base of the fake services in QML tests: a record of the calls the interface made, and a reset
// that puts every writable property back to its value at construction, so that tests sharing
// one engine start from the same state.
class FakeService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)

public:
    using QObject::QObject;

    QVariantList calls() const { return m_calls; }

    Q_INVOKABLE void clearCalls();
    // How often the interface called a method of this name.
    Q_INVOKABLE int callCount(const QString &name) const;
    // The arguments of the last call of that name, or an empty list.
    Q_INVOKABLE QVariantList lastArguments(const QString &name) const;
    Q_INVOKABLE void reset();

signals:
    void callsChanged();

protected:
    void record(const QString &name, const QVariantList &arguments = {});
    // Called last by each fake's constructor: the values reset() restores.
    void keepDefaults();

private:
    QVariantMap m_defaults;
    QVariantList m_calls;
};
