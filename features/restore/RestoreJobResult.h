#pragma once

#include <QMetaType>
#include <QString>

// What every restore job hands back to the GUI thread: a restore point made (Windows or soft),
// a soft restore applied, or a system restore requested.
struct RestoreJobResult
{
    bool ok = false;
    // The soft restore file a job wrote; empty for the other jobs.
    QString path;
    // Why the job failed; empty on success.
    QString message;
    // Why the job stopped short, when the cause is known. A record it had to write before its
    // change could not be written: recordFolder is the local folder the record belongs in, and
    // recordCause why (UnsavedRecordText::Cause, as a number); nothing was changed. Or Windows
    // had no room for the restore point: noRoomDrive is the system drive's root ("C:\").
    QString recordFolder;
    int recordCause = 0;
    QString noRoomDrive;
    // Actions a soft restore applied and failed to apply; 0 for the other jobs.
    qint32 applied = 0;
    qint32 failed = 0;
};
