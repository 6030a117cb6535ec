#pragma once

#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <memory>

// The service behind the "Mouse & reflexes" tab of the player tools ("inputTools"): the mouse
// polling-rate test, which times every raw mouse report on a thread of its own and publishes the
// statistics of the mouse that moved last every 250 ms, and the stored results of the reaction
// test, which itself runs in the user interface. Lives on the GUI thread.
class InputTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool mouseTestRunning READ mouseTestRunning NOTIFY mouseTestChanged)
    Q_PROPERTY(QVariantMap mouseTest READ mouseTest NOTIFY mouseTestChanged)
    Q_PROPERTY(double reactionBestMs READ reactionBestMs NOTIFY reactionChanged)
    Q_PROPERTY(double reactionLastAverageMs READ reactionLastAverageMs NOTIFY reactionChanged)

public:
    struct Worker;

    explicit InputTools(QObject *parent = nullptr);
    ~InputTools() override;

    bool mouseTestRunning() const { return m_worker != nullptr; }
    QVariantMap mouseTest() const { return m_mouseTest; }
    double reactionBestMs() const { return m_reactionBestMs; }
    double reactionLastAverageMs() const { return m_reactionLastAverageMs; }

    Q_INVOKABLE void startMouseTest();
    Q_INVOKABLE void stopMouseTest();
    // The high-resolution clock the reaction test times its rounds with.
    Q_INVOKABLE double nowMs() const;
    Q_INVOKABLE void saveReactionResult(double averageMs, double bestRoundMs);
    Q_INVOKABLE void resetReactionResults();

signals:
    void mouseTestChanged();
    void reactionChanged();

private:
    void onTick();
    void collectReports(double now);
    void publishMouseTest(double now);
    void finishMouseTest(const QString &reason);

    std::unique_ptr<Worker> m_worker;
    QTimer m_tick;
    QMap<quint64, QList<double>> m_deviceTimes;
    quint64 m_activeDevice = 0;
    bool m_hasData = false;
    QVariantMap m_mouseTest;
    QString m_stopReason;
    double m_lastActivityMs = 0;
    quint64 m_virtualReports = 0;
    bool m_foreground = false;
    double m_reactionBestMs = -1;
    double m_reactionLastAverageMs = -1;
};
