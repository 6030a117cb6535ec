// Usage analytics, updates and the feedback prompt.
// The analytics queue is kept as the settings expect it; sending it, the update service and the
// feedback prompt are placeholders until the vendor services land.

#include "features/core/Backend.h"

#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>

namespace {

bool isKnownUsageEvent(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("session_started"), QStringLiteral("analytics_enabled"), QStringLiteral("setting_changed"),
        QStringLiteral("screen_dashboard"), QStringLiteral("screen_optimization"), QStringLiteral("screen_game_booster"),
        QStringLiteral("screen_cleaning"), QStringLiteral("screen_advanced"), QStringLiteral("screen_recovery"),
        QStringLiteral("screen_settings"), QStringLiteral("screen_repair"), QStringLiteral("language_changed"),
        QStringLiteral("theme_changed"), QStringLiteral("boost_mode_changed"), QStringLiteral("advanced_undo_started"),
        QStringLiteral("tweak_guard_restore"), QStringLiteral("feedback_prompt_shown"),
        QStringLiteral("feedback_trustpilot_opened"), QStringLiteral("game_leftovers_cleaned"),
        QStringLiteral("windows_leftovers_cleaned"), QStringLiteral("optimization_started"),
        QStringLiteral("optimization_finished"), QStringLiteral("advanced_optimization_started"),
    };
    return names.contains(name);
}

QString usageItemToken(const QString &item)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_]+"));
    return item.toLower().replace(other, QStringLiteral("_")).left(64);
}

} // namespace

void Backend::trackEvent(const QString &name, const QString &item)
{
    if (!m_settings.value(QStringLiteral("usageAnalytics"), true).toBool() || !isKnownUsageEvent(name))
        return;
    m_analyticsQueue.append(QJsonObject{
        {QStringLiteral("event"), name},
        {QStringLiteral("item"), usageItemToken(item)},
        {QStringLiteral("at"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
    });
    m_settings.setValue(QStringLiteral("analyticsQueue"), QJsonDocument(m_analyticsQueue).toJson(QJsonDocument::Compact));
}

void Backend::scheduleAnalyticsFlush(int delayMs)
{
    if (!m_analyticsFlushTimer) {
        m_analyticsFlushTimer = new QTimer(this);
        m_analyticsFlushTimer->setSingleShot(true);
        connect(m_analyticsFlushTimer, &QTimer::timeout, this, &Backend::flushAnalytics);
    }
    if (m_analyticsFlushTimer->isActive() && m_analyticsFlushTimer->remainingTime() <= delayMs)
        return;
    m_analyticsFlushTimer->start(delayMs);
}

void Backend::flushAnalytics()
{
}

void Backend::relayUsageEvent(const QString &eventName, const QString &item)
{
    if (eventName == QLatin1String("windows_leftovers_cleaned") && item == QLatin1String("done"))
        m_feedbackTimer->start();
    trackEvent(eventName, item);
}

void Backend::checkForUpdates()
{
}

void Backend::checkUpdateOutcome()
{
}

void Backend::retryUpdateInstall()
{
}

void Backend::cancelUpdateDownload()
{
}

void Backend::maybeRequestFeedbackPrompt(bool)
{
}
