#include "features/updates/UsageEvents.h"

#include <QSet>

bool isAllowedUsageEvent(const QString &name)
{
    static const QSet<QString> names = {
        // start-up and settings
        QStringLiteral("session_started"), QStringLiteral("analytics_enabled"), QStringLiteral("setting_changed"),
        QStringLiteral("language_changed"), QStringLiteral("theme_changed"), QStringLiteral("boost_mode_changed"),
        // screens
        QStringLiteral("screen_dashboard"), QStringLiteral("screen_optimization"), QStringLiteral("screen_game_booster"),
        QStringLiteral("screen_cleaning"), QStringLiteral("screen_advanced"), QStringLiteral("screen_recovery"),
        QStringLiteral("screen_settings"), QStringLiteral("screen_repair"),
        // optimization
        QStringLiteral("optimization_started"), QStringLiteral("optimization_finished"),
        QStringLiteral("optimization_cancelled"), QStringLiteral("tweak_applied"),
        QStringLiteral("advanced_optimization_started"), QStringLiteral("advanced_undo_started"),
        QStringLiteral("pro_mode_started"), QStringLiteral("quick_optimization_started"),
        QStringLiteral("quick_optimization_finished"), QStringLiteral("quick_optimization_undo"),
        QStringLiteral("tweak_guard_drift"), QStringLiteral("tweak_guard_restore"),
        // restore points and undo
        QStringLiteral("restore_point_created"), QStringLiteral("restore_started"), QStringLiteral("undo_started"),
        // cleaning
        QStringLiteral("cleaning_started"), QStringLiteral("cleaning_finished"), QStringLiteral("cleaning_cancelled"),
        QStringLiteral("cleaning_item"), QStringLiteral("windows_leftovers_cleaned"),
        QStringLiteral("game_leftovers_cleaned"),
        // game booster
        QStringLiteral("game_scan_started"), QStringLiteral("game_optimized"), QStringLiteral("game_mode_on"),
        QStringLiteral("game_mode_off"), QStringLiteral("ram_boost_started"), QStringLiteral("fps_measure_started"),
        QStringLiteral("benchmark_started"),
        // system and network tools
        QStringLiteral("repair_started"), QStringLiteral("network_diagnostics_started"),
        QStringLiteral("bufferbloat_test_started"),
        // vendor services
        QStringLiteral("feedback_prompt_shown"), QStringLiteral("feedback_sent"),
        QStringLiteral("feedback_trustpilot_opened"), QStringLiteral("update_available"),
        QStringLiteral("update_download_started"), QStringLiteral("update_failed"), QStringLiteral("app_updated"),
    };
    return names.contains(name);
}

QString sanitizeUsageItem(const QString &item)
{
    // "ł" has no decomposition, so it is mapped by hand before the marks are dropped.
    const QString lowered = item.trimmed().toLower().replace(QChar(0x0142), QLatin1Char('l'));
    const QString decomposed = lowered.normalized(QString::NormalizationForm_D);

    QString token;
    token.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.')
            token.append(c);
        else if (!token.endsWith(QLatin1Char('_')))
            token.append(QLatin1Char('_'));
    }
    qsizetype first = 0;
    while (first < token.size()) {
        const ushort u = token.at(first).unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            break;
        ++first;
    }
    token = token.mid(first).left(64);
    while (token.endsWith(QLatin1Char('_')))
        token.chop(1);
    return token;
}

QString screenEventForPage(int page)
{
    switch (page) {
    case 0: return QStringLiteral("screen_dashboard");
    case 1: return QStringLiteral("screen_optimization");
    case 2: return QStringLiteral("screen_game_booster");
    case 3: return QStringLiteral("screen_cleaning");
    case 4: return QStringLiteral("screen_advanced");
    case 5: return QStringLiteral("screen_recovery");
    case 7: return QStringLiteral("screen_settings");
    case 8: return QStringLiteral("screen_repair");
    default: return {};
    }
}
