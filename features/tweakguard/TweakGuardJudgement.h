#pragma once

#include "features/tweakguard/TweakGuardFingerprint.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The tweak guard's judgement: from the latest status of every tweak and what the guard
// remembers, which changes it guards, which of them Windows or another program reverted, since
// when, and whether the user is to hear of it. Pure: Backend gathers the facts and writes back
// what comes out.

// A list of "key=value" texts as a hash: each entry split at its last "=" (an entry without one
// is a key with an empty value), entries with an empty key left out, later keys winning.
QHash<QString, QString> parseKeyValueList(const QStringList &list);

// One catalogue tweak or advanced step as an evaluation sees it.
struct TweakGuardEntry
{
    QString id;
    // "applied", "default", "modified" or "unknown".
    QString status;
    QString fingerprint;
    // Every action is a registry value or key, a service or a scheduled task.
    bool guardable = false;
    // Guardable, and every action has a stored snapshot.
    bool snapshotted = false;
};

// What the guard remembers from its last evaluation (the settings group "tweakGuard").
struct TweakGuardMemory
{
    // Guarded changes: id → fingerprint.
    QHash<QString, QString> confirmed;
    QStringList drift;
    QStringList dismissed;
    QStringList notified;
    // Ids whose reversion the evaluation forgets (an outside tool changed them).
    QStringList rebaselineIds;
    TweakGuardEpisode episode;
    // The Windows build text of the last evaluation that could read it.
    QString lastBuild;
};

struct TweakGuardJudgement
{
    // The guarded changes after this evaluation, in entry order, with their fingerprints.
    QStringList kept;
    QHash<QString, QString> fingerprints;
    QStringList working; // guarded and in place
    QStringList drift; // guarded and reverted: the current drift
    QStringList unreadable; // guarded and unreadable now
    // The drift to remember: the current drift, then earlier drift ids that are unreadable now.
    QStringList storedDrift;
    QStringList dismissed; // what stays dismissed
    TweakGuardEpisode episode;
    // Every current drift id was dismissed.
    bool allDismissed = false;
    // Some current drift id was not announced yet.
    bool fresh = false;
    // "none", "ok", "drift" or "dismissed".
    QString state;

    int guarded() const { return int(working.size() + drift.size()); }
    // The guarded changes as "id=fingerprint", in order.
    QStringList confirmedList() const;
};

// rebaselineAll: forget every reverted change (a soft restore or a Windows system restore put
// values back on purpose). currentBuild: the Windows build text now (empty when unreadable).
TweakGuardJudgement judgeTweakGuard(const QList<TweakGuardEntry> &entries, const TweakGuardMemory &memory, bool rebaselineAll,
                                    const QString &currentBuild, qint64 now);
