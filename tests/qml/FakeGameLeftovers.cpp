#include "FakeGameLeftovers.h"

FakeGameLeftovers::FakeGameLeftovers(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}

void FakeGameLeftovers::scan()
{
    record(QStringLiteral("scan"));
}

void FakeGameLeftovers::cancel()
{
    record(QStringLiteral("cancel"));
}
