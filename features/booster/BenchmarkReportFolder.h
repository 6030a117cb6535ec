#pragma once

#include <QString>

// Where the benchmark's report goes. The assessment tool runs elevated and writes wherever it is
// told: a fixed name in the shared temporary folder would let another program put a link there
// beforehand and have the tool overwrite any file. Each run gets a fresh folder with an
// unpredictable name that only this user may enter.
class BenchmarkReportFolder
{
public:
    // Removes the previous run's folder and makes a new one; the path of the report in it, or
    // empty when no folder could be made.
    QString prepare();
    // The report of the latest run (it may not exist); empty before the first run.
    QString reportPath() const { return m_reportPath; }

private:
    QString m_folder;
    QString m_reportPath;
};
