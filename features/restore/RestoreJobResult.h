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
    // The folder of a record the job had to write first and could not, for want of room on its
    // disk; empty otherwise.
    QString fullFolder;
    // Actions a soft restore applied and failed to apply; 0 for the other jobs.
    qint32 applied = 0;
    qint32 failed = 0;
};
