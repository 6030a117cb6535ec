#pragma once

#include <QList>
#include <QString>

// A file of the Downloads folder that may go to the Recycle Bin.
struct DownloadFile
{
    QString path; // the Downloads folder, "/", the file name
    qint64 size = 0; // as listed
};

// The user's Downloads folder (a local path).
QString downloadsDir();
// The top-level files of the Downloads folder written, and created, more than 30 days ago,
// leaving out unfinished downloads, Office lock files, desktop.ini, folders, links and system
// files; in listing order. Empty when the folder is missing, is or lies behind a link, or
// cannot be listed.
QList<DownloadFile> oldDownloads();
