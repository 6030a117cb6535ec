#pragma once

#include "FakeService.h"

#include <QStringList>

// A stand-in for the "gameLeftovers" root-context property in QML tests: the service's
// properties under their real names and types, writable so that a test can put the service in
// any state, and its invokables recorded.
class FakeGameLeftovers : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(QString state MEMBER m_state NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY changed)
    Q_PROPERTY(bool scanned MEMBER m_scanned NOTIFY changed)
    Q_PROPERTY(QVariantList groups MEMBER m_groups NOTIFY changed)
    Q_PROPERTY(QVariantMap summary MEMBER m_summary NOTIFY changed)
    Q_PROPERTY(QVariantMap lastResult MEMBER m_lastResult NOTIFY changed)
    Q_PROPERTY(double progress MEMBER m_progress NOTIFY progressChanged)
    // Test control: what clean and steamRunning answer.
    Q_PROPERTY(QString cleanAnswer MEMBER m_cleanAnswer)
    Q_PROPERTY(bool steamRunningAnswer MEMBER m_steamRunningAnswer)

public:
    explicit FakeGameLeftovers(QObject *parent = nullptr);

    Q_INVOKABLE void scan();
    Q_INVOKABLE QString clean(const QStringList &ids, bool foldersConfirmed = false);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE bool steamRunning();
    Q_INVOKABLE bool openFolder(const QString &id);
    Q_INVOKABLE bool openStorePage(int appid);
    Q_INVOKABLE void dismissResult();

signals:
    void changed();
    void progressChanged();

private:
    QString m_state = QStringLiteral("idle");
    bool m_busy = false;
    bool m_scanned = false;
    QVariantList m_groups;
    QVariantMap m_summary;
    QVariantMap m_lastResult;
    double m_progress = 0;
    QString m_cleanAnswer;
    bool m_steamRunningAnswer = false;
};
