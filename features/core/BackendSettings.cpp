// The settings store as the interface sees and changes it.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QDateTime>

namespace {

const QString kInitializedMarker = QStringLiteral("__initialized__");

QString selectionKey(const QString &group)
{
    return group == QLatin1String("optimization") ? QStringLiteral("optimizationSelections")
                                                   : QStringLiteral("cleaningSelections");
}

} // namespace

QVariantMap Backend::settingsMap() const
{
    // Read anew each time: several services write the same store.
    const SettingsFile &s = settings();
    QVariantMap map;
    for (const char *key : {"autostart", "notifications", "minimizeToTray", "uiAnimations", "usageAnalytics",
                            "restoreBeforeChanges", "tweakGuardNotify"}) {
        map.insert(QLatin1String(key), s.value(QLatin1String(key), true).toBool());
    }
    map.insert(QStringLiteral("autoOptimize"), s.value(QStringLiteral("autoOptimize"), false).toBool());
    map.insert(QStringLiteral("auditLog"), s.value(QStringLiteral("auditLog"), false).toBool());
    map.insert(QStringLiteral("optimizationSelections"), s.value(QStringLiteral("optimizationSelections")).toStringList());
    map.insert(QStringLiteral("cleaningSelections"), s.value(QStringLiteral("cleaningSelections")).toStringList());
    map.insert(QStringLiteral("appLanguage"), s.value(QStringLiteral("appLanguage"), QStringLiteral("pl")).toString());
    map.insert(QStringLiteral("appTheme"), s.value(QStringLiteral("appTheme"), QStringLiteral("dark")).toString());
    return map;
}

bool Backend::minimizeToTray() const
{
    return settings().value(QStringLiteral("minimizeToTray"), true).toBool();
}

void Backend::setSetting(const QString &key, bool value)
{
    static const QStringList accepted = {
        QStringLiteral("autostart"), QStringLiteral("notifications"), QStringLiteral("minimizeToTray"),
        QStringLiteral("uiAnimations"), QStringLiteral("autoOptimize"), QStringLiteral("autoUpdate"),
        QStringLiteral("usageAnalytics"), QStringLiteral("restoreBeforeChanges"), QStringLiteral("auditLog"),
        QStringLiteral("tweakGuardNotify"),
    };
    if (!accepted.contains(key))
        return;

    if (key == QLatin1String("autostart") && !applyAutostart(value, true)) {
        if (value) {
            notifyUser(QStringLiteral("Nie udało się dodać Pacefire do autostartu Windows."),
                       QStringLiteral("Could not add Pacefire to Windows startup."), QStringLiteral("error"));
        } else {
            notifyUser(QStringLiteral("Nie udało się usunąć Pacefire z autostartu Windows."),
                       QStringLiteral("Could not remove Pacefire from Windows startup."), QStringLiteral("error"));
        }
        emit settingsChanged(); // shows the unchanged value again
        return;
    }

    settings().setValue(key, value);
    m_context->settingSwitched(key, value);

    // The switch of the analytics themselves is no usage event.
    if (key != QLatin1String("usageAnalytics"))
        trackEvent(QStringLiteral("setting_changed"), key + (value ? QStringLiteral("_on") : QStringLiteral("_off")));

    emit settingsChanged();

    if (key == QLatin1String("auditLog")) {
        m_auditLogEnabled = value;
        if (value)
            openAuditLog();
    }
}

void Backend::resetAllSettings()
{
    for (const char *key : {"autostart", "notifications", "minimizeToTray", "uiAnimations", "autoOptimize", "autoUpdate",
                            "usageAnalytics", "restoreBeforeChanges", "auditLog", "optimizationSelections",
                            "cleaningSelections", "appLanguage", "appTheme", "boostMode", "boosterEcoHelpers",
                            "boosterBackgroundAppsV101", "scheduleInterval", "scheduleNextRun", "scheduleLastRun",
                            "scheduleCleanItems", "lastAutoOptimizeAt", "returnPage", "tweakGuardNotify"}) {
        settings().remove(QLatin1String(key));
    }
    for (const char *key : {"autostart", "autoUpdate", "usageAnalytics"})
        settings().setValue(QLatin1String(key), true);

    m_appLanguage = systemLanguageSetting();
    settings().setValue(QStringLiteral("appLanguage"), m_appLanguage);
    m_appTheme = windowsThemeSetting();
    settings().setValue(QStringLiteral("appTheme"), m_appTheme);

    m_auditLogEnabled = false;
    m_context->resetFeatureSettings();
    updateSchedulerTimer();

    if (autostartDisabledInWindows())
        settings().setValue(QStringLiteral("autostart"), false);
    else
        applyAutostart(true, false);

    emit settingsChanged();
    emit appLanguageChanged();
    emit appThemeChanged();
    emit boostModeChanged();
}

void Backend::setSelection(const QString &group, const QString &name, bool selected)
{
    const QString key = selectionKey(group);
    QStringList list = settings().value(key).toStringList();
    if (!list.contains(kInitializedMarker))
        list.prepend(kInitializedMarker);
    list.removeAll(name);
    if (selected)
        list.append(name);
    settings().setValue(key, list);
    emit settingsChanged();
}

void Backend::setSelections(const QString &group, const QStringList &selectedNames)
{
    const QString key = selectionKey(group);
    QStringList fresh{kInitializedMarker};
    for (const QString &name : selectedNames) {
        if (!fresh.contains(name))
            fresh.append(name);
    }
    if (settings().contains(key) && settings().value(key).toStringList() == fresh)
        return;
    settings().setValue(key, fresh);
    emit settingsChanged();
}
