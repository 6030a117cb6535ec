#pragma once

#include <QString>

// The Windows tools' status as one sentence in Polish, or in English when language is exactly
// "en": the refusals, the running states and the run-time failures have their own; any other
// code reads as done, or as not finished for an error, which then shows its detail on a line of
// its own. Empty when there is no status yet.
QString toolStatusText(const QString &code, const QString &kind, const QString &action, const QString &detail,
                       const QString &language);
