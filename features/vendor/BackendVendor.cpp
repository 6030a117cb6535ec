// Usage analytics, updates and the feedback prompt.
// Placeholder until the vendor services land: the analytics queue is kept as the settings expect
// it, the feedback prompt's answers are counted and the review page opens; sending the queue, the
// update service and the prompt rules do nothing yet.

#include "features/core/Backend.h"

#include "features/vendor/FeedbackState.h"
#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

bool isKnownUsageEvent(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("session_started"), QStringLiteral("analytics_enabled"), QStringLiteral("setting_changed"),
        QStringLiteral("screen_dashboard"), QStringLiteral("screen_optimization"), QStringLiteral("screen_game_booster"),
        QStringLiteral("screen_cleaning"), QStringLiteral("screen_advanced"), QStringLiteral("screen_recovery"),
        QStringLiteral("screen_settings"), QStringLiteral("screen_repair"), QStringLiteral("language_changed"),
        QStringLiteral("theme_changed"), QStringLiteral("boost_mode_changed"), QStringLiteral("advanced_undo_started"),
        QStringLiteral("fps_measure_started"), QStringLiteral("benchmark_started"), QStringLiteral("ram_boost_started"),
        QStringLiteral("game_scan_started"), QStringLiteral("game_optimized"),
        QStringLiteral("tweak_guard_restore"), QStringLiteral("feedback_prompt_shown"),
        QStringLiteral("feedback_trustpilot_opened"), QStringLiteral("game_leftovers_cleaned"),
        QStringLiteral("windows_leftovers_cleaned"), QStringLiteral("optimization_started"),
        QStringLiteral("optimization_finished"), QStringLiteral("advanced_optimization_started"),
        QStringLiteral("optimization_cancelled"), QStringLiteral("tweak_applied"), QStringLiteral("pro_mode_started"),
        QStringLiteral("restore_point_created"), QStringLiteral("restore_started"), QStringLiteral("undo_started"),
        QStringLiteral("quick_optimization_started"), QStringLiteral("quick_optimization_finished"),
        QStringLiteral("quick_optimization_undo"), QStringLiteral("tweak_guard_drift"),
        QStringLiteral("bufferbloat_test_started"), QStringLiteral("repair_started"),
        QStringLiteral("network_diagnostics_started"),
        QStringLiteral("bufferbloat_test_started"), QStringLiteral("game_mode_on"), QStringLiteral("game_mode_off"),
        QStringLiteral("cleaning_started"), QStringLiteral("cleaning_item"), QStringLiteral("cleaning_finished"),
        QStringLiteral("cleaning_cancelled"),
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
    if (!settings().value(QStringLiteral("usageAnalytics"), true).toBool() || !isKnownUsageEvent(name))
        return;
    m_analyticsQueue.append(QJsonObject{
        {QStringLiteral("event"), name},
        {QStringLiteral("item"), usageItemToken(item)},
        {QStringLiteral("at"), platform::clock().currentDateTimeUtc().toString(Qt::ISODate)},
    });
    settings().setValue(QStringLiteral("analyticsQueue"), QJsonDocument(m_analyticsQueue).toJson(QJsonDocument::Compact));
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

void Backend::downloadUpdate()
{
}

void Backend::downloadUpdateAndQuit()
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || warnIfSystemBusy(false))
        return;
    m_quitAfterUpdateInstall = true;
    downloadUpdate();
}

void Backend::sendFeedback(int, const QString &, const QString &)
{
}

void Backend::feedbackPromptAnswered(const QString &action)
{
    static constexpr qint64 snoozeMs = 1814400000; // 21 days
    const bool shown = action == QLatin1String("shown");
    if (!shown && action != QLatin1String("later") && action != QLatin1String("never"))
        return;
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    FeedbackState state = readFeedbackState(settings());
    if (shown) {
        state.promptsShown = std::min(std::max(state.promptsShown, 0) + 1, 3);
        state.lastPrompt = now;
        state.firstSeen = std::clamp<qint64>(state.firstSeen, 0, now);
        state.snoozeUntil = std::clamp<qint64>(state.snoozeUntil, 0, now + snoozeMs);
        state.launches = std::clamp(state.launches, 0, 1000000);
    } else if (action == QLatin1String("later")) {
        state.snoozeUntil = now + snoozeMs;
    } else {
        state.never = true;
    }
    writeFeedbackState(settings(), state);
    if (shown)
        trackEvent(QStringLiteral("feedback_prompt_shown"), QString());
}

void Backend::feedbackUiReady()
{
    if (m_feedbackUiReadySeen)
        return;
    m_feedbackUiReadySeen = true;
    QTimer::singleShot(90000, Qt::CoarseTimer, this, [this] { maybeRequestFeedbackPrompt(true); });
}

void Backend::openTrustpilotReview()
{
    const QUrl page(localizedText(QStringLiteral("https://pl.trustpilot.com/review/pacefire.app"),
                                  QStringLiteral("https://www.trustpilot.com/review/pacefire.app")));
    if (QDesktopServices::openUrl(page)) {
        trackEvent(QStringLiteral("feedback_trustpilot_opened"), QString());
        return;
    }
    notifyUser(QStringLiteral("Nie udało się otworzyć przeglądarki."), QStringLiteral("Could not open the browser."),
               QStringLiteral("warning"));
}

void Backend::countFeedbackLaunch()
{
    static constexpr qint64 snoozeCapMs = 1814400000; // 21 days
    const qint64 now = platform::clock().currentMSecsSinceEpoch();
    FeedbackState feedback = readFeedbackState(settings());
    feedback.firstSeen = std::clamp<qint64>(feedback.firstSeen, 0, now);
    feedback.lastPrompt = std::clamp<qint64>(feedback.lastPrompt, 0, now);
    feedback.snoozeUntil = std::clamp<qint64>(feedback.snoozeUntil, 0, now + snoozeCapMs);
    feedback.launches = std::clamp(feedback.launches, 0, 1000000);
    feedback.promptsShown = std::clamp(feedback.promptsShown, 0, 3);
    if (feedback.firstSeen == 0)
        feedback.firstSeen = now;
    feedback.launches = std::min(feedback.launches + 1, 1000000);
    writeFeedbackState(settings(), feedback);
}
