#pragma once

#include <QString>

struct PlaybookTweak;

// The tweak guard's current drift episode: since when guarded changes are reverted and, when
// the drift came with a Windows update, the Windows builds before and after it ("22631.4317").
struct TweakGuardEpisode
{
    QString fromBuild;
    QString toBuild;
    qint64 sinceMs = 0; // epoch milliseconds; 0 while nothing is reverted
};

// 16 lower-case hexadecimal digits that change whenever what the tweak sets changes (its actions'
// targets, kinds, data and order), but not with its title, description or revert commands. The
// guard stores it beside each guarded change, so it must stay the same across versions.
QString tweakGuardFingerprint(const PlaybookTweak &tweak);

// The sentence that tells the user about reverted changes: Polish or English, for the in-app
// warning (inApp) or the tray balloon. driftCount: the reverted changes; guardedCount: the
// guarded changes that work or are reverted.
QString tweakGuardMessage(bool polish, const TweakGuardEpisode &episode, int driftCount, int guardedCount, bool inApp);
