// Settings read, defaulted and migrated while Backend is being built.

#include "features/core/Backend.h"

#include "features/cleaning/CleanCatalogue.h"
#include "features/vendor/FeedbackState.h"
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
    if (!m_settings.allKeys().isEmpty())
        return;
    QList<QPair<QString, QVariant>> keys;
    collectOlderKeys(kOlderStoreKey, QString(), &keys);
    if (keys.isEmpty())
        return;
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[key, value] : keys)
        m_settings.setValue(key, value);
    m_settings.sync();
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
    m_boostMode = m_settings.value(QStringLiteral("boostMode"), QStringLiteral("balanced")).toString();

    if (!m_settings.contains(QStringLiteral("appLanguage")))
        m_settings.setValue(QStringLiteral("appLanguage"), systemLanguageSetting());
    if (!m_settings.contains(QStringLiteral("appTheme")))
        m_settings.setValue(QStringLiteral("appTheme"), windowsThemeSetting());
    m_appLanguage = m_settings.value(QStringLiteral("appLanguage")).toString();
    m_appTheme = m_settings.value(QStringLiteral("appTheme")).toString();

    for (const char *key : {"autostart", "autoUpdate", "usageAnalytics"}) {
        if (!m_settings.contains(QLatin1String(key)))
            m_settings.setValue(QLatin1String(key), true);
    }

    const QJsonDocument queue = QJsonDocument::fromJson(m_settings.value(QStringLiteral("analyticsQueue")).toByteArray());
    if (queue.isArray())
        m_analyticsQueue = queue.array();
    if (m_settings.value(QStringLiteral("usageAnalytics"), true).toBool()) {
        trackEvent(QStringLiteral("session_started"), QString());
        scheduleAnalyticsFlush(1500);
    }

    static constexpr qint64 snoozeCapMs = 1814400000; // 21 days
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    FeedbackState feedback = readFeedbackState(m_settings);
    feedback.firstSeen = std::clamp<qint64>(feedback.firstSeen, 0, now);
    feedback.lastPrompt = std::clamp<qint64>(feedback.lastPrompt, 0, now);
    feedback.snoozeUntil = std::clamp<qint64>(feedback.snoozeUntil, 0, now + snoozeCapMs);
    feedback.launches = std::clamp(feedback.launches, 0, 1000000);
    feedback.promptsShown = std::clamp(feedback.promptsShown, 0, 3);
    if (feedback.firstSeen == 0)
        feedback.firstSeen = now;
    feedback.launches = std::min(feedback.launches + 1, 1000000);
    writeFeedbackState(m_settings, feedback);
}

void Backend::applyStartupSettingsSchedule()
{
    m_scheduleInterval = m_settings.value(QStringLiteral("scheduleInterval"), QStringLiteral("off")).toString();
    m_scheduleEnabled = m_scheduleInterval != QLatin1String("off");
    m_scheduleLastRun = m_settings.value(QStringLiteral("scheduleLastRun")).toString();
    m_scheduleNextRun = m_settings.value(QStringLiteral("scheduleNextRun")).toString();

    const QStringList storedItems = m_settings
                                        .value(QStringLiteral("scheduleCleanItems"),
                                               QStringList{QStringLiteral("Pliki tymczasowe"), QStringLiteral("Pamięć miniatur")})
                                        .toStringList();
    m_scheduleCleanItems.clear();
    for (const QString &item : storedItems) {
        if (isUnattendedCleanItem(item))
            m_scheduleCleanItems.append(item);
    }
    if (m_scheduleCleanItems.size() != storedItems.size())
        m_settings.setValue(QStringLiteral("scheduleCleanItems"), m_scheduleCleanItems);

    if (m_scheduleEnabled && !QDateTime::fromString(m_scheduleNextRun, Qt::ISODate).isValid())
        computeScheduleNextRun();

    if (m_settings.value(QStringLiteral("cleaningSelectionsVersion"), 1).toInt() < 2) {
        QStringList selections = m_settings.value(QStringLiteral("cleaningSelections")).toStringList();
        if (!selections.isEmpty()) {
            selections.erase(dropUnknownCleanKeys(selections.begin(), selections.end()), selections.end());
            m_settings.setValue(QStringLiteral("cleaningSelections"), selections);
        }
        m_settings.setValue(QStringLiteral("cleaningSelectionsVersion"), 2);
    }

    if (m_settings.value(QStringLiteral("autoOptimize"), false).toBool()
        && !m_settings.contains(QStringLiteral("lastAutoOptimizeAt"))) {
        m_settings.setValue(QStringLiteral("lastAutoOptimizeAt"),
                            platform::clock().currentDateTimeUtc().toString(Qt::ISODate));
    }

    updateSchedulerTimer();

    m_auditLogEnabled = m_settings.value(QStringLiteral("auditLog"), false).toBool();
    if (m_auditLogEnabled)
        openAuditLog();
}
