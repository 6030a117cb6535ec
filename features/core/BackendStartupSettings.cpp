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

} // namespace

void Backend::importOlderSettingsStore()
{
    // No marker: a store holding any key is never imported into again.
    if (!settings().allKeys().isEmpty())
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

void Backend::applyStartupSettingsEarly()
{
    if (!settings().contains(QStringLiteral("appLanguage")))
        settings().setValue(QStringLiteral("appLanguage"), systemLanguageSetting());
    if (!settings().contains(QStringLiteral("appTheme")))
        settings().setValue(QStringLiteral("appTheme"), windowsThemeSetting());
    m_appLanguage = settings().value(QStringLiteral("appLanguage")).toString();
    m_appTheme = settings().value(QStringLiteral("appTheme")).toString();

    for (const char *key : {"autostart", "autoUpdate", "usageAnalytics"}) {
        if (!settings().contains(QLatin1String(key)))
            settings().setValue(QLatin1String(key), true);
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
