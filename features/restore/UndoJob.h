#pragma once

#include "features/core/Backend.h"
#include "playbook/PlaybookEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class PlaybookEngine;

// The undo job, on a pool thread: takes changes back through the engine's snapshot store in
// three passes, each item in the order given: key groups (name, snapshot keys), then tweaks
// (their actions last to first), then loose keys of no current action ("orphan:" + key). Every
// item lands in exactly one list of the outcome; a change that failed keeps its snapshot, so the
// same undo can be tried again. Never throws.
Backend::UndoOutcome runUndoJob(PlaybookEngine *engine, const QList<PlaybookTweak> &tweaks, const QStringList &orphanKeys,
                                const QList<std::pair<QString, QStringList>> &keyGroups);
