#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One folder or single file of a cleaning item, with the rules that decide which of its files
// may go. Built with the defaults (every file, any age, subfolders walked, no elevation needed)
// and then given its values.
struct CleanLocation
{
    QString path; // absolute, forward slashes
    QStringList patterns; // shell wildcards matched against file names; empty: every file
    int minAgeDays = 0; // files younger than this many days stay; 0: no age filter
    bool recursive = true;
    bool needsAdmin = false; // only an elevated process may clean it
};
