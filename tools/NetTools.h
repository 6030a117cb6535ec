#pragma once

#include <QObject>

// Network tests: connection stability, DNS speed, bufferbloat.
// Placeholder until the network tools land.
class NetTools : public QObject
{
    Q_OBJECT

public:
    explicit NetTools(QObject *parent = nullptr);

signals:
    void usageEvent(const QString &eventName, const QString &item);
};
