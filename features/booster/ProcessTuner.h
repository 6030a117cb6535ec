#pragma once

#include <QString>

// Lowers and restores the priority of background processes while a game is boosted, with a
// journal that lets the next start put back what an interrupted run changed.
// Placeholder until the game booster lands: it tunes nothing, so there is nothing to put back.
class ProcessTuner
{
public:
    explicit ProcessTuner(const QString &journalPath);
    ~ProcessTuner();

    void recoverJournal();

private:
    QString m_journalPath;
};
