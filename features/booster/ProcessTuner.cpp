#include "features/booster/ProcessTuner.h"

ProcessTuner::ProcessTuner(const QString &journalPath)
    : m_journalPath(journalPath)
{
}

ProcessTuner::~ProcessTuner() = default;

void ProcessTuner::recoverJournal()
{
}
