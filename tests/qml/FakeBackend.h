#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// A stand-in for the "backend" root-context property in QML tests: the real property, signal
// and method names, with state the test sets and a record of the calls the interface made.
class FakeBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap settingsMap MEMBER m_settingsMap NOTIFY settingsChanged)
    Q_PROPERTY(QString appLanguage MEMBER m_appLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(QString appTheme MEMBER m_appTheme NOTIFY appThemeChanged)
    Q_PROPERTY(QString lastNotification MEMBER m_lastNotification NOTIFY notificationReady)
    Q_PROPERTY(bool systemChangeRunning MEMBER m_systemChangeRunning NOTIFY systemChangeRunningChanged)
    Q_PROPERTY(QVariantList playbookTweaks MEMBER m_playbookTweaks NOTIFY playbookChanged)
    Q_PROPERTY(QVariantList playbookCategories MEMBER m_playbookCategories NOTIFY playbookChanged)
    Q_PROPERTY(int playbookCount READ playbookCount NOTIFY playbookChanged)
    Q_PROPERTY(bool playbookLoaded MEMBER m_playbookLoaded NOTIFY playbookChanged)
    Q_PROPERTY(QString playbookPath MEMBER m_playbookPath NOTIFY playbookChanged)
    Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)

public:
    explicit FakeBackend(QObject *parent = nullptr);

    QVariantList calls() const { return m_calls; }
    int playbookCount() const { return int(m_playbookTweaks.size()); }

    Q_INVOKABLE void setSetting(const QString &key, bool value);
    Q_INVOKABLE void setSelection(const QString &group, const QString &name, bool selected);
    Q_INVOKABLE void setSelections(const QString &group, const QStringList &names);
    Q_INVOKABLE void resetAllSettings();
    Q_INVOKABLE void reloadPlaybook();
    Q_INVOKABLE void clearCalls();

signals:
    void settingsChanged();
    void appLanguageChanged();
    void appThemeChanged();
    void notificationReady(const QString &message, const QString &type);
    void systemChangeRunningChanged();
    void playbookChanged();
    void callsChanged();

private:
    void record(const QString &name, const QVariantList &arguments);

    QVariantMap m_settingsMap;
    QString m_appLanguage = QStringLiteral("en");
    QString m_appTheme = QStringLiteral("dark");
    QString m_lastNotification;
    bool m_systemChangeRunning = false;
    QVariantList m_playbookTweaks;
    QVariantList m_playbookCategories;
    bool m_playbookLoaded = false;
    QString m_playbookPath;
    QVariantList m_calls;
};
