#pragma once

#include <QSet>
#include <QString>

// The snapshot keys of every action of the built-in advanced steps, built on each call. The
// search for changes of an earlier catalogue leaves these to the advanced undo.
QSet<QString> advancedStepChangeKeys();
