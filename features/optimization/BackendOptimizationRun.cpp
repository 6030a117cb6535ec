// The selective optimization run: its start, its protection step, its steps and cancellation.

#include "features/core/Backend.h"

#include <QTimer>

QStringList Backend::selectedTweakIds() const
{
    return {};
}

void Backend::beginOptimization(const QStringList &, bool, bool)
{
}

void Backend::onOptimizationPreflightFinished(bool, const QStringList &, bool, bool)
{
}

void Backend::startOptimizationSteps(const QStringList &, bool)
{
}

void Backend::finishOptimizationRun()
{
}

void Backend::startOptimization()
{
}

void Backend::startOptimizationChecked(const QStringList &tweakIds)
{
    beginOptimization(tweakIds, false, false);
}

void Backend::cancelOptimization()
{
}

void Backend::onOptimizationStep()
{
}
