#pragma once

#include "features/input/AutoClickerConfig.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <memory>

struct ClickEngineState;

// The service behind the auto clicker page ("autoClicker"): the configuration with its checks,
// clamps and derived rate values, the hotkey, named profiles and the click total kept in the
// settings store, arming and disarming the click engine (which clicks on a thread of its own) and
// the countdown capture of click positions. Invokables return an empty string or a code the page
// turns into a text. Lives on the GUI thread.
class AutoClicker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap config READ config NOTIFY configChanged)
    Q_PROPERTY(QVariantMap status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY statusChanged)
    Q_PROPERTY(qlonglong totalClicks READ totalClicks NOTIFY statusChanged)
    Q_PROPERTY(QStringList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(int captureCountdown READ captureCountdown NOTIFY captureChanged)
    Q_PROPERTY(QString captureTarget READ captureTarget NOTIFY captureChanged)
    Q_PROPERTY(QString captureError READ captureError NOTIFY captureChanged)

public:
    explicit AutoClicker(QObject *parent = nullptr);
    ~AutoClicker() override;

    QVariantMap config() const;
    QVariantMap status() const { return m_status; }
    bool armed() const { return m_engine != nullptr; }
    qlonglong totalClicks() const { return m_totalClicks; }
    QStringList profiles() const { return m_profiles.keys(); }
    int captureCountdown() const { return m_captureCountdown; }
    QString captureTarget() const { return m_captureTarget; }
    QString captureError() const { return m_captureError; }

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

    // The stored configuration, as the engine's next arming takes it.
    AutoClickerConfig storedConfig() const { return m_config; }

signals:
    void configChanged();
    void statusChanged();
    void profilesChanged();
    void captureChanged();

private:
    void applyConfig(const AutoClickerConfig &candidate);
    void pushConfigToEngine();
    void applyHotkey(int virtualKey, int modifiers);
    void startEngine();
    void stopEngine();
    void postToEngine(quint32 message);
    void onStatusTick();
    void onCaptureTick();
    void saveSettings();
    void loadSettings();

    AutoClickerConfig m_config;
    QMap<QString, QVariant> m_profiles;
    std::unique_ptr<ClickEngineState> m_engine;
    QTimer m_statusTimer;
    QTimer m_captureTimer;
    int m_captureCountdown = 0;
    QString m_captureTarget;
    QString m_captureError;
    QVariantMap m_status;
    qlonglong m_totalClicks = 0;
    qint64 m_countedDelta = 0;
    QString m_stopReason;

    // What the status shows once disarmed: the last armed period's clicks and last clicking.
    qint64 m_lastClicks = 0;
    double m_lastElapsedMs = 0;
    int m_lastRunState = -1;
    struct RateSample
    {
        double timeMs = 0;
        qint64 delta = 0;
    };
    QList<RateSample> m_rateSamples;
};
