#pragma once

#include "FakeService.h"

#include <QVariantList>
#include <QVariantMap>

// A stand-in for the "windowsTools" root-context property in QML tests.
class FakeWindowsTools : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool afterInstall MEMBER m_afterInstall)
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY changed)
    Q_PROPERTY(QString statusCode MEMBER m_statusCode NOTIFY changed)
    Q_PROPERTY(QString statusDetail MEMBER m_statusDetail NOTIFY changed)
    Q_PROPERTY(QString statusKind MEMBER m_statusKind NOTIFY changed)
    Q_PROPERTY(QString statusAction MEMBER m_statusAction NOTIFY changed)
    Q_PROPERTY(QVariantList statusItems MEMBER m_statusItems NOTIFY changed)
    Q_PROPERTY(QVariantMap inventory MEMBER m_inventory NOTIFY changed)
    Q_PROPERTY(bool pinTipVisible MEMBER m_pinTipVisible NOTIFY changed)
    Q_PROPERTY(QString pinState MEMBER m_pinState NOTIFY changed)
    Q_PROPERTY(bool pinBusy MEMBER m_pinBusy NOTIFY changed)
    Q_PROPERTY(QVariantMap gaming MEMBER m_gaming NOTIFY gamingChanged)
    Q_PROPERTY(QString powerMode MEMBER m_powerMode NOTIFY powerModeChanged)
    Q_PROPERTY(QVariantList displays MEMBER m_displays NOTIFY displaysChanged)
    Q_PROPERTY(bool refreshPending MEMBER m_refreshPending NOTIFY displaysChanged)
    Q_PROPERTY(QVariantMap refreshTrial MEMBER m_refreshTrial NOTIFY displaysChanged)
    Q_PROPERTY(int refreshCountdown MEMBER m_refreshCountdown NOTIFY refreshCountdownChanged)
    // Test control: what autoPinIfElevated returns.
    Q_PROPERTY(bool autoPinResult MEMBER m_autoPinResult)
    // Test control: what run returns, and whether it announces the outcome with `changed` before
    // it returns, as the service does when it refuses or cannot start the script.
    Q_PROPERTY(bool runResult MEMBER m_runResult)
    Q_PROPERTY(bool runAnnounces MEMBER m_runAnnounces)

public:
    explicit FakeWindowsTools(QObject *parent = nullptr);

    Q_INVOKABLE bool autoPinIfElevated();
    Q_INVOKABLE void scan();
    Q_INVOKABLE bool run(const QString &action, bool confirmed = false);
    Q_INVOKABLE void open(const QString &destination);
    Q_INVOKABLE void refreshGaming();
    Q_INVOKABLE void refreshDisplays();
    Q_INVOKABLE void applyBestRefresh(const QString &device, bool confirmed = false);
    Q_INVOKABLE void keepRefresh();
    Q_INVOKABLE void revertRefresh();
    // The status as the service words it, shortened: the code and the detail, language first.
    Q_INVOKABLE QString statusText(const QString &language) const;
    Q_INVOKABLE void restoreRefresh(const QString &device);
    Q_INVOKABLE void dismissPinTip();
    Q_INVOKABLE void refreshPinState();
    Q_INVOKABLE void requestPin();

signals:
    void changed();
    void gamingChanged();
    void powerModeChanged();
    void displaysChanged();
    void refreshCountdownChanged();
    void refreshFinished(const QString &code, int hz);

private:
    bool m_afterInstall = false;
    bool m_busy = false;
    QString m_statusCode;
    QString m_statusDetail;
    QString m_statusKind;
    QString m_statusAction;
    QVariantList m_statusItems;
    QVariantMap m_inventory;
    bool m_pinTipVisible = false;
    QString m_pinState = QStringLiteral("unknown");
    bool m_pinBusy = false;
    QVariantMap m_gaming;
    QString m_powerMode = QStringLiteral("unknown");
    QVariantList m_displays;
    bool m_refreshPending = false;
    QVariantMap m_refreshTrial;
    int m_refreshCountdown = 0;
    bool m_autoPinResult = true;
    bool m_runResult = true;
    bool m_runAnnounces = false;
};
