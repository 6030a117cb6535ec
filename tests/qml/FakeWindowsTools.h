#pragma once

#include "FakeService.h"

// A stand-in for the "windowsTools" root-context property in QML tests.
class FakeWindowsTools : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool afterInstall MEMBER m_afterInstall)
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY changed)
    Q_PROPERTY(QVariantMap inventory MEMBER m_inventory NOTIFY changed)
    Q_PROPERTY(bool refreshPending MEMBER m_refreshPending NOTIFY displaysChanged)
    Q_PROPERTY(QVariantMap refreshTrial MEMBER m_refreshTrial NOTIFY displaysChanged)
    Q_PROPERTY(int refreshCountdown MEMBER m_refreshCountdown NOTIFY refreshCountdownChanged)
    Q_PROPERTY(QString statusCode MEMBER m_statusCode NOTIFY changed)
    Q_PROPERTY(QString statusKind MEMBER m_statusKind NOTIFY changed)
    Q_PROPERTY(QString statusAction MEMBER m_statusAction NOTIFY changed)
    Q_PROPERTY(QString statusDetail MEMBER m_statusDetail NOTIFY changed)
    // Test control: what autoPinIfElevated returns.
    Q_PROPERTY(bool autoPinResult MEMBER m_autoPinResult)

public:
    explicit FakeWindowsTools(QObject *parent = nullptr);

    Q_INVOKABLE bool autoPinIfElevated();
    Q_INVOKABLE void keepRefresh();
    Q_INVOKABLE void revertRefresh();
    Q_INVOKABLE bool run(const QString &action, bool confirmed = false);
    // The status as the service words it, shortened: the code and the detail, language first.
    Q_INVOKABLE QString statusText(const QString &language) const;

signals:
    void changed();
    void displaysChanged();
    void refreshCountdownChanged();
    void refreshFinished(const QString &code, int hz);

private:
    bool m_afterInstall = false;
    bool m_busy = false;
    QVariantMap m_inventory;
    bool m_refreshPending = false;
    QVariantMap m_refreshTrial;
    int m_refreshCountdown = 0;
    QString m_statusCode;
    QString m_statusKind;
    QString m_statusAction;
    QString m_statusDetail;
    bool m_autoPinResult = true;
};
