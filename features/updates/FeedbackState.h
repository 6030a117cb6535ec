#pragma once

#include <QtGlobal>

class SettingsFile;

// The counters behind the feedback prompt, kept under the settings group "feedback/".
struct FeedbackState
{
    qint64 firstSeen = 0; // ms since the epoch
    int launches = 0;
    int promptsShown = 0;
    qint64 lastPrompt = 0;
    qint64 snoozeUntil = 0;
    bool never = false;
    bool sent = false;
};

FeedbackState readFeedbackState(SettingsFile &settings);
void writeFeedbackState(SettingsFile &settings, const FeedbackState &state);
