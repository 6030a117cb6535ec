#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

// Windows' own Disk Cleanup handlers, run on their own threads.
// Placeholder until cleaning lands: it knows no handler, so it never purges.
class WindowsCleanup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap lastResult READ lastResult NOTIFY stateChanged)

public:
    explicit WindowsCleanup(QObject *parent = nullptr);

    // Why a purge may not start now: "game", "cleaning", "windowsTools", "systemChange" or empty.
    void setBlockerCheck(std::function<QString()> check) { m_blocker = std::move(check); }
    QString purgeBlocker() const { return m_blocker ? m_blocker() : QString(); }
    // A purge, or an abandoned handler of an earlier purge, still runs.
    bool purgeAlive() const { return false; }
    QVariantMap lastResult() const { return m_lastResult; }

signals:
    void stateChanged();
    void purgeFinished();

private:
    std::function<QString()> m_blocker;
    QVariantMap m_lastResult;
};
