#include "features/updates/FeedbackPrompt.h"

#include <algorithm>

namespace FeedbackPrompt {

namespace {

// A time that is negative counts as never; one in the future as now.
qint64 pastTime(qint64 time, qint64 now)
{
    return time < 0 ? 0 : std::min(time, now);
}

qint64 snoozeLimit(qint64 snoozeUntil, qint64 now)
{
    return snoozeUntil < 0 ? 0 : std::min(snoozeUntil, now + kSnoozeMs);
}

} // namespace

FeedbackState atStartup(FeedbackState state, qint64 now)
{
    state.firstSeen = pastTime(state.firstSeen, now);
    state.lastPrompt = pastTime(state.lastPrompt, now);
    state.snoozeUntil = snoozeLimit(state.snoozeUntil, now);
    state.launches = std::clamp(state.launches, 0, kMaxLaunches);
    state.promptsShown = std::clamp(state.promptsShown, 0, kMaxPrompts);
    if (state.firstSeen == 0)
        state.firstSeen = now;
    state.launches = std::min(state.launches + 1, kMaxLaunches);
    return state;
}

bool due(const FeedbackState &state, qint64 now, bool fromStartup)
{
    if (state.never || state.sent || state.promptsShown > kMaxPrompts - 1)
        return false;
    const qint64 first = pastTime(state.firstSeen, now);
    if (first == 0 || now - first < (fromStartup ? kSevenDaysMs : kThreeDaysMs))
        return false;
    if (std::clamp(state.launches, 0, kMaxLaunches) < (fromStartup ? 10 : 5))
        return false;
    const qint64 last = pastTime(state.lastPrompt, now);
    if (last > 0 && now - last < kSnoozeMs)
        return false;
    return now >= snoozeLimit(state.snoozeUntil, now);
}

std::optional<FeedbackState> answered(FeedbackState state, const QString &action, qint64 now)
{
    if (action == QLatin1String("shown")) {
        state.firstSeen = std::clamp<qint64>(state.firstSeen, 0, now);
        state.snoozeUntil = snoozeLimit(state.snoozeUntil, now);
        state.launches = std::clamp(state.launches, 0, kMaxLaunches);
        state.promptsShown = std::min(std::max(state.promptsShown, 0) + 1, kMaxPrompts);
        state.lastPrompt = now;
        return state;
    }
    if (action == QLatin1String("later")) {
        state.snoozeUntil = now + kSnoozeMs;
        return state;
    }
    if (action == QLatin1String("never")) {
        state.never = true;
        return state;
    }
    return std::nullopt;
}

} // namespace FeedbackPrompt
