#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>

// How deleteTree chooses the files of its roots.
struct DeleteTreeOptions
{
    // Above 0: only files whose last-write time and creation time both lie before `now` minus
    // this many days; 0 or less: no age filter.
    int minAgeDays = 0;
    // Shell wildcards matched against the whole file name, ignoring case; empty: every file.
    QStringList patterns;
    bool recursive = true;
    // Read before each root, each folder and each folder item; may be null.
    const std::atomic<bool> *cancel = nullptr;
    // Reference time of the age filter (UTC).
    QDateTime now;
};

// The counters of one call, every one zero at the start.
struct DeleteTreeResult
{
    qint64 bytes = 0; // listed sizes of files deleted (or accepted, when measuring)
    int files = 0; // files deleted or accepted
    int failed = 0; // everything not handled: each count below adds here too, plus other failures
    int links = 0; // links met inside a walk, and objects that turned out unsafe when deleted
    int locked = 0; // files in use
    int denied = 0; // access denied to a file or a listing, and roots counted in rootDenied
    int rootLinks = 0; // roots that are, or lie behind, a link
    int rootDenied = 0; // roots that cannot be read or opened, or whose own listing is denied
    int noRoom = 0; // files whose deletion failed for want of room on their disk
    bool cancelled = false;
};

// What became of one file in delete mode.
enum class DeleteOutcome { Deleted, Gone, InUse, AccessDenied, Unsafe, NoRoom, Failed };

// Walks each root (a folder or a single file) and measures (deleteFiles false: nothing is opened
// or changed) or deletes the files that pass the filters. It never follows a link, never
// removes a folder, refuses a root whose path passes a link, and works from the handle of the
// checked root, so a folder above it swapped for a link afterwards sends nothing elsewhere. No
// error escapes: every problem is a counter. Several calls may run at once on different threads.
DeleteTreeResult deleteTree(const QStringList &roots, const DeleteTreeOptions &options, bool deleteFiles);
