#include "features/updates/FeedbackState.h"
#include "platform/statefile/SettingsFile.h"


FeedbackState readFeedbackState(SettingsFile &settings)
{
    FeedbackState s;
    s.firstSeen = settings.value(QStringLiteral("feedback/firstSeen"), 0).toLongLong();
    s.launches = settings.value(QStringLiteral("feedback/launches"), 0).toInt();
    s.promptsShown = settings.value(QStringLiteral("feedback/promptsShown"), 0).toInt();
    s.lastPrompt = settings.value(QStringLiteral("feedback/lastPrompt"), 0).toLongLong();
    s.snoozeUntil = settings.value(QStringLiteral("feedback/snoozeUntil"), 0).toLongLong();
    s.never = settings.value(QStringLiteral("feedback/never"), false).toBool();
    s.sent = settings.value(QStringLiteral("feedback/sent"), false).toBool();
    return s;
}

void writeFeedbackState(SettingsFile &settings, const FeedbackState &s)
{
    settings.setValue(QStringLiteral("feedback/firstSeen"), s.firstSeen);
    settings.setValue(QStringLiteral("feedback/launches"), s.launches);
    settings.setValue(QStringLiteral("feedback/promptsShown"), s.promptsShown);
    settings.setValue(QStringLiteral("feedback/lastPrompt"), s.lastPrompt);
    settings.setValue(QStringLiteral("feedback/snoozeUntil"), s.snoozeUntil);
    settings.setValue(QStringLiteral("feedback/never"), s.never);
    settings.setValue(QStringLiteral("feedback/sent"), s.sent);
}
