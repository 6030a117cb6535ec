#pragma once

#include "FakeService.h"

#include <QStringList>
#include <QVariantMap>

// A stand-in for the "autoClicker" root-context property in QML tests, with the members of
// AutoClicker (tst_autoclicker checks that they stay the same). Tests set the maps and lists
// directly; every invokable records its call and answers what `answers` holds under its name
// (empty when nothing), changing nothing else.
class FakeAutoClicker : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap config MEMBER m_config NOTIFY configChanged)
    Q_PROPERTY(QVariantMap status MEMBER m_status NOTIFY statusChanged)
    Q_PROPERTY(bool armed MEMBER m_armed NOTIFY statusChanged)
    Q_PROPERTY(qlonglong totalClicks MEMBER m_totalClicks NOTIFY statusChanged)
    Q_PROPERTY(QStringList profiles MEMBER m_profiles NOTIFY profilesChanged)
    Q_PROPERTY(int captureCountdown MEMBER m_captureCountdown NOTIFY captureChanged)
    Q_PROPERTY(QString captureTarget MEMBER m_captureTarget NOTIFY captureChanged)
    Q_PROPERTY(QString captureError MEMBER m_captureError NOTIFY captureChanged)
    // Test control: the answer of each invokable, by its name.
    Q_PROPERTY(QVariantMap answers MEMBER m_answers)

public:
    explicit FakeAutoClicker(QObject *parent = nullptr);

    Q_INVOKABLE void setArmed(bool on);
    Q_INVOKABLE QString setOption(const QString &key, const QVariant &value);
    Q_INVOKABLE QString setHotkeyFromQt(int key, int modifiers, int nativeScanCode = 0);
    Q_INVOKABLE QString setHotkeyMouse(int qtButton);
    Q_INVOKABLE QString capturePoint(const QString &target);
    Q_INVOKABLE void cancelCapture();
    Q_INVOKABLE void removePoint(int index);
    Q_INVOKABLE void clearPoints();
    Q_INVOKABLE QString saveProfile(const QString &name);
    Q_INVOKABLE QString loadProfile(const QString &name);
    Q_INVOKABLE QString deleteProfile(const QString &name);
    Q_INVOKABLE void resetSettings();

signals:
    void configChanged();
    void statusChanged();
    void profilesChanged();
    void captureChanged();

private:
    QString answer(const QString &name, const QVariantList &arguments);

    // The service's defaults, as after a reset.
    QVariantMap m_config;
    // What the service shows after every start: disarmed.
    QVariantMap m_status;
    bool m_armed = false;
    qlonglong m_totalClicks = 0;
    QStringList m_profiles;
    int m_captureCountdown = 0;
    QString m_captureTarget;
    QString m_captureError;
    QVariantMap m_answers;
};
