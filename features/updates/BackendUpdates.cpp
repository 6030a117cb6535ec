// Usage analytics, updates and the feedback prompt: the facade's members forward to the
// feature's controller (features/updates/UpdatesController.h).

#include "features/core/AppContext.h"
#include "features/core/Backend.h"
#include "features/updates/UpdatesController.h"

#include <QVariantMap>

void Backend::attachUpdates()
{
    m_updates.reset(new UpdatesController(*m_context));
    connect(this, &Backend::quickOptimizationFinished, this, [this](const QVariantMap &result) {
        if (result.value(QStringLiteral("reason")).toString() == QLatin1String("done"))
            m_updates->startFeedbackCheck();
    });
    // The session's analytics open once the start-up defaults (analytics on) are written; the
    // launch counts for the feedback prompt.
    m_context->addSettingsLoader([this] { m_updates->startSession(); });
    m_context->addSettingSwitchHandler([this](const QString &key, bool on) {
        if (key == QLatin1String("usageAnalytics"))
            m_updates->setAnalyticsEnabled(on);
        // A package the user did not ask for goes.
        else if (key == QLatin1String("autoUpdate") && !on)
            m_updates->autoUpdateSwitchedOff();
    });
}

void Backend::startFeedbackCheck()
{
    m_updates->startFeedbackCheck();
}

bool Backend::updateChecking() const
{
    return m_updates->updateChecking();
}

bool Backend::updateAvailable() const
{
    return m_updates->updateAvailable();
}

bool Backend::updateRequired() const
{
    return m_updates->updateRequired();
}

QString Backend::updateError() const
{
    return m_updates->updateError();
}

QString Backend::latestVersion() const
{
    return m_updates->latestVersion();
}

QString Backend::updateUrl() const
{
    return m_updates->updateUrl();
}

QString Backend::updateNotesPl() const
{
    return m_updates->updateNotesPl();
}

QString Backend::updateNotesEn() const
{
    return m_updates->updateNotesEn();
}

bool Backend::feedbackSending() const
{
    return m_updates->feedbackSending();
}

void Backend::trackEvent(const QString &name, const QString &item)
{
    // Events of the set-up before the analytics exist have nowhere to go.
    if (m_updates)
        m_updates->trackEvent(name, item);
}

void Backend::trackScreenView(int page)
{
    m_updates->trackScreenView(page);
}

void Backend::scheduleAnalyticsFlush(int delayMs)
{
    m_updates->scheduleAnalyticsFlush(delayMs);
}

void Backend::relayUsageEvent(const QString &eventName, const QString &item)
{
    if (eventName == QLatin1String("windows_leftovers_cleaned") && item == QLatin1String("done"))
        m_updates->startFeedbackCheck();
    trackEvent(eventName, item);
}

void Backend::checkForUpdates()
{
    m_updates->checkForUpdates();
}

void Backend::downloadUpdate()
{
    m_updates->downloadUpdate();
}

void Backend::downloadUpdateAndQuit()
{
    m_updates->downloadUpdateAndQuit();
}

void Backend::sendFeedback(int rating, const QString &message, const QString &signature)
{
    m_updates->sendFeedback(rating, message, signature);
}

void Backend::feedbackPromptAnswered(const QString &action)
{
    m_updates->feedbackPromptAnswered(action);
}

void Backend::feedbackUiReady()
{
    m_updates->feedbackUiReady();
}

void Backend::openTrustpilotReview()
{
    m_updates->openTrustpilotReview();
}
