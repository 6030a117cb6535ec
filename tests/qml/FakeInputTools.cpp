#include "FakeInputTools.h"

FakeInputTools::FakeInputTools(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}

void FakeInputTools::startMouseTest()
{
    record(QStringLiteral("startMouseTest"));
}

void FakeInputTools::stopMouseTest()
{
    record(QStringLiteral("stopMouseTest"));
}

void FakeInputTools::saveReactionResult(double averageMs, double bestRoundMs)
{
    record(QStringLiteral("saveReactionResult"), {averageMs, bestRoundMs});
}

void FakeInputTools::resetReactionResults()
{
    record(QStringLiteral("resetReactionResults"));
}
