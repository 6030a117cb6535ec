#include "FakeOverlayHelper.h"

FakeOverlayHelper::FakeOverlayHelper(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}

void FakeOverlayHelper::resetPosition()
{
    record(QStringLiteral("resetPosition"));
}
