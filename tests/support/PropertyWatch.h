#pragma once

#include <QObject>

#include <functional>

// Runs a function, at once, whenever a property of a QML object changes (its owner's signal,
// before whatever the owner does next). The watch is a child of the owner and goes with it.
class PropertyWatch : public QObject
{
    Q_OBJECT

public:
    PropertyWatch(QObject *owner, const char *property, std::function<void()> changed);

public slots:
    void fire();

private:
    std::function<void()> m_changed;
};
