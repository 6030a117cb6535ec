#pragma once

#include "features/cleaning/WindowsCleanupShared.h"

#include <QList>
#include <QString>

#include <memory>

// The body of a scan or purge run's worker thread: one handler after another, each on a thread
// of its own, waited for under the run's time limits, with every change posted to the service.
namespace WindowsCleanupWorker {

struct Job
{
    QString id;
    QString key;
};

void runJobs(std::shared_ptr<WindowsCleanup::Shared> shared, std::shared_ptr<WindowsCleanup::Run> run, QList<Job> jobs,
             qint32 generation, QString volume, bool elevated, WindowsCleanupConfig config);

} // namespace WindowsCleanupWorker

// The root of the volume that holds Windows ("C:\"), from the Windows folder's path: its first
// three characters when they are a drive root, else "C:\".
QString volumeRootOf(const QString &windowsDirectory);
QString systemVolumeRoot();
