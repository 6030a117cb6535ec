#include "FakeWindowsTools.h"

FakeWindowsTools::FakeWindowsTools(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}

bool FakeWindowsTools::autoPinIfElevated()
{
    record(QStringLiteral("autoPinIfElevated"));
    return m_autoPinResult;
}

void FakeWindowsTools::keepRefresh()
{
    record(QStringLiteral("keepRefresh"));
}

void FakeWindowsTools::revertRefresh()
{
    record(QStringLiteral("revertRefresh"));
}
