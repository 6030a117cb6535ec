#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

// Leftovers of uninstalled Steam and Epic games, found and removed on a worker thread.
// Placeholder until game leftovers land: it stays idle.
class GameLeftovers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariantMap lastResult READ lastResult NOTIFY changed)

public:
    explicit GameLeftovers(QObject *parent = nullptr);

    void setGameActiveCheck(std::function<bool()> check) { m_gameActive = std::move(check); }
    void setOtherWorkCheck(std::function<bool()> check) { m_otherWork = std::move(check); }
    QString state() const { return m_state; }
    bool workerRunning() const { return false; }
    QVariantMap lastResult() const { return m_lastResult; }

signals:
    void changed();

private:
    std::function<bool()> m_gameActive;
    std::function<bool()> m_otherWork;
    QString m_state = QStringLiteral("idle");
    QVariantMap m_lastResult;
};
