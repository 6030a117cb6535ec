#pragma once

#include "platform/sim/SimStateFile.h"

#include <QMap>
#include <QString>

namespace platform::sim {

// What the Windows System Assessment Tool (winsat.exe) of the simulated machine measures and how
// its run ends, kept in "assessment.json" of its folder. A new machine's run completes with the
// scores of a gaming PC.
class SimAssessment
{
public:
    explicit SimAssessment(const QString &path);

    enum class Outcome {
        Complete, // progress, a report with the scores, exit code 0
        Fails, // progress, then the exit code set, no report
        Hangs, // progress, then it never ends
        NoReport, // exit code 0 without a report
        Malformed, // exit code 0 with a report that breaks off in the middle
        StaleReport, // exit code 0 with a report dated ten minutes back
    };
    Outcome outcome();
    int exitCode(); // of a run that fails
    // Report element → score text ("SystemScore" → "8.1").
    QMap<QString, QString> scores();

    void setOutcome(Outcome outcome, int exitCode = 1);
    void setScores(const QMap<QString, QString> &scores);

private:
    SimStateFile m_file;
};

} // namespace platform::sim
