#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

class PlaybookEngine;

// The snapshot keys of every action of the built-in advanced steps, built on each call. The
// search for changes of an earlier catalogue leaves these to the advanced undo.
QSet<QString> advancedStepChangeKeys();

// What "Undo advanced" would take back now (buildAdvancedUndoPlan over the store's records of
// the advanced steps' targets): per step, the last first, the keys to revert. The catalogue's
// targets count only when it is loaded.
QList<std::pair<QString, QStringList>> advancedUndoEntries(const PlaybookEngine &engine, bool catalogueLoaded);
