#pragma once

#include <QHash>
#include <QList>
#include <QString>

class PlaybookEngine;
struct PlaybookTweak;

// The status of a tweak from the probe of each of its actions (TweakStatus): an action whose
// probe cannot run counts as unreadable. Blocks; for worker threads, and for the few actions of
// the advanced steps on the GUI thread.
int probeTweakStatus(const PlaybookEngine &engine, const PlaybookTweak &tweak);
// One status word per tweak of the list; a later tweak of the same id replaces the earlier word.
QHash<QString, QString> probeTweakStatuses(const PlaybookEngine &engine, const QList<PlaybookTweak> &tweaks);
