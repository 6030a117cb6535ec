#pragma once

#include "FakeService.h"

#include <QString>

// A stand-in for the "gameLeftovers" root-context property in QML tests: the state the cleaning
// page reads.
class FakeGameLeftovers : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(QString state MEMBER m_state NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY changed)
    Q_PROPERTY(bool scanned MEMBER m_scanned NOTIFY changed)

public:
    explicit FakeGameLeftovers(QObject *parent = nullptr);

    Q_INVOKABLE void scan();
    Q_INVOKABLE void cancel();

signals:
    void changed();

private:
    QString m_state = QStringLiteral("idle");
    bool m_busy = false;
    bool m_scanned = false;
};
