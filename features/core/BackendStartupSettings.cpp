// Settings read, defaulted and migrated while Backend is being built.

#include "features/core/Backend.h"

#include "features/core/AppContext.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

#include <optional>

namespace {

const QString kOlderStoreKey = QStringLiteral("Software\\Pacefire\\Pacefire");

// A value of the older store as the toolkit's native store reads it back.
QVariant olderStoreValue(const platform::RegValue &value)
{
    using namespace platform;
    switch (value.type) {
    case RegType::Dword:
    case RegType::DwordBigEndian:
        return int(value.toDword());
    case RegType::Qword:
        return qint64(value.toQword());
    case RegType::MultiSz:
        return value.toStringList();
    case RegType::Binary:
    case RegType::None:
        return value.data;
    default: {
        const QString text = value.toString();
        // The native store keeps byte arrays in this wrapped form.
        if (text.startsWith(QLatin1String("@ByteArray(")) && text.endsWith(QLatin1Char(')')))
            return text.mid(11, text.size() - 12).toUtf8();
        return text;
    }
    }
}

void collectOlderKeys(const QString &key, const QString &prefix, QList<QPair<QString, QVariant>> *out)
{
    platform::Registry &reg = platform::registry();
    QList<platform::RegValueEntry> values;
    if (reg.enumValues(platform::RegHive::CurrentUser, key, &values) != platform::win32::Success)
        return;
    for (const platform::RegValueEntry &entry : values) {
        const QString name = entry.name.isEmpty() ? QStringLiteral("Default") : entry.name;
        out->append({prefix + name, olderStoreValue(entry.value)});
    }
    QStringList subKeys;
    reg.enumSubKeys(platform::RegHive::CurrentUser, key, &subKeys);
    for (const QString &sub : subKeys)
        collectOlderKeys(key + QLatin1Char('\\') + sub, prefix + sub + QLatin1Char('/'), out);
}

// A stored switch, when it reads as one: "true" or "false" as the store writes them, or a bool the
// program set.
std::optional<bool> storedSwitch(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

void Backend::importOlderSettingsStore()
{
    // No marker: a store holding any key is never imported into again. A store emptied by damage
    // is not a first start: the older store's keys would bring back what the user changed since.
    if (!settings().allKeys().isEmpty() || settings().damagedAtLoad())
        return;
    QList<QPair<QString, QVariant>> keys;
    collectOlderKeys(kOlderStoreKey, QString(), &keys);
    if (keys.isEmpty())
        return;
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[key, value] : keys)
        settings().setValue(key, value);
    settings().sync();
}

QString Backend::systemLanguageSetting() const
{
    const QLocale locale(platform::systemInfo().systemLocaleName().replace(QLatin1Char('-'), QLatin1Char('_')));
    return locale.language() == QLocale::Polish ? QStringLiteral("pl") : QStringLiteral("en");
}

QString Backend::windowsThemeSetting() const
{
    platform::RegValue value;
    const long result = platform::registry().queryValue(
        platform::RegHive::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QStringLiteral("AppsUseLightTheme"), &value);
    const quint64 light = result == platform::win32::Success ? value.toQword() : 0;
    return light != 0 ? QStringLiteral("light") : QStringLiteral("dark");
}

QString Backend::storedChoice(const QString &key, const QStringList &choices, const QString &fallback)
{
    const QVariant stored = settings().value(key);
    QString choice = stored.toString().trimmed().toLower();
    if (!choices.contains(choice)) {
        if (stored.isValid())
            settings().refuseValue(key);
        choice = fallback;
    }
    if (stored.toString() != choice)
        settings().setValue(key, choice);
    return choice;
}

void Backend::applyStartupSettingsEarly()
{
    // A language or theme that is none of the choices (damaged, or edited by hand) is the one a
    // first start chooses: a window half in one language with no choice lit is no choice.
    m_appLanguage = storedChoice(QStringLiteral("appLanguage"), {QStringLiteral("pl"), QStringLiteral("en")}, systemLanguageSetting());
    m_appTheme = storedChoice(QStringLiteral("appTheme"), {QStringLiteral("dark"), QStringLiteral("light")}, windowsThemeSetting());

    // The opt-outs are on at a first start. One whose line could not be read (the settings file
    // was damaged and no copy held it, or the line is neither on nor off) is never taken for on:
    // it is off, and the start with Windows is what the Run entry says.
    const bool damaged = settings().damagedAtLoad();
    for (const char *key : {"autostart", "autoUpdate", "usageAnalytics"}) {
        const QString name = QLatin1String(key);
        const bool present = settings().contains(name);
        if (present && storedSwitch(settings().value(name)))
            continue;
        if (present)
            settings().refuseValue(name);
        bool on = !present && !damaged;
        if (!on && name == QLatin1String("autostart"))
            on = autostartRegistered();
        settings().setValue(name, on);
    }
    // The other switches of the settings page: a line that is neither on nor off reads as the
    // switch's default.
    for (const char *key : {"notifications", "minimizeToTray", "uiAnimations", "restoreBeforeChanges", "tweakGuardNotify",
                            "autoOptimize", "auditLog", "boosterEcoHelpers"}) {
        const QString name = QLatin1String(key);
        if (settings().contains(name) && !storedSwitch(settings().value(name))) {
            settings().refuseValue(name);
            settings().remove(name);
        }
    }
}

void Backend::applyStartupSettingsSchedule()
{
    m_context->loadFeatureSettings();

    if (settings().value(QStringLiteral("autoOptimize"), false).toBool()
        && !settings().contains(QStringLiteral("lastAutoOptimizeAt"))) {
        settings().setValue(QStringLiteral("lastAutoOptimizeAt"),
                            platform::clock().currentDateTimeUtc().toString(Qt::ISODate));
    }

    updateSchedulerTimer();

    m_auditLogEnabled = settings().value(QStringLiteral("auditLog"), false).toBool();
    if (m_auditLogEnabled)
        openAuditLog();
}
