#pragma once

#include "features/cleaning/CleanItemResult.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The notes of one cleaned item, in the order the run shows them: {"name", "kind", "count"} for
// the whole-item reason, a failure, files kept in place by a full disk (with the "folder" whose
// disk it is), administrator-only parts, open browsers, links, files without access, files in
// use and files too big for the Recycle Bin.
QVariantList cleanNotesOf(const QString &name, const CleanItemResult &result);
// The item's audit-log message ("freed 12.3 MB; in use 1, no access 0, links 0"…).
QString cleanAuditMessage(const CleanItemResult &result);

// What the end of a clean run knows.
struct CleanRunTotals
{
    bool cancelled = false;
    bool scheduled = false; // the scheduler started it
    double cleanedMb = 0; // removed for good
    double trashedMb = 0; // moved to the Recycle Bin
    QVariantList notes; // the run's notes, as cleanNotesOf gives them
    QStringList queue; // the run's item names
    bool shaderResetSuggested = false;
    bool english = false; // the summary's language: English, else Polish
    std::function<QString(double mb)> formatSize; // "1.5 GB", "300 MB"
    std::function<QString(const QString &localFolder)> shownFolder; // as the user knows it (its Windows path)
};

// The end of a run as the user hears of it.
struct CleanRunSummary
{
    QString message; // one bilingual-by-choice sentence
    QString type; // "warning" or "success"
    bool startFeedbackPrompt = false; // an interactive run that cleaned something and failed nowhere
    bool dismissShaderSuggestion = false; // a shader cache of the run was cleaned without being held
    QStringList fullFolders; // the local folders whose disk had no room, which the message names
};

CleanRunSummary summarizeCleanRun(const CleanRunTotals &totals);
