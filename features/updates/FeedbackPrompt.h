#pragma once

#include "features/updates/FeedbackState.h"

#include <QString>

#include <optional>

// The rules of the feedback prompt over its stored state; the caller adds the one rule that
// needs the running program (nothing may be running).
namespace FeedbackPrompt {

constexpr qint64 kThreeDaysMs = 259200000;
constexpr qint64 kSevenDaysMs = 604800000;
constexpr qint64 kSnoozeMs = 1814400000; // 21 days
constexpr int kMaxPrompts = 3;
constexpr int kMaxLaunches = 1000000;

// The state at a start: times put back into range (none in the future, a snooze at most 21
// days ahead), the first start recorded, one more launch counted.
FeedbackState atStartup(FeedbackState state, qint64 now);

// Whether the stored state allows a prompt now: not refused, not sent, fewer than three shown,
// in use for 3 days and 5 launches (7 days and 10 launches for the check after start), 21 days
// after the last prompt, and not snoozed.
bool due(const FeedbackState &state, qint64 now, bool fromStartup);

// The state after the user's answer "shown", "later" or "never"; nothing for any other text.
std::optional<FeedbackState> answered(FeedbackState state, const QString &action, qint64 now);

} // namespace FeedbackPrompt
