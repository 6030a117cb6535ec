#include "FakeNetTools.h"

FakeNetTools::FakeNetTools(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}

bool FakeNetTools::startStability(int seconds)
{
    record(QStringLiteral("startStability"), {seconds});
    return m_startResult;
}

bool FakeNetTools::startDnsTest()
{
    record(QStringLiteral("startDnsTest"));
    return m_startResult;
}

bool FakeNetTools::startBufferbloat(bool allowMetered)
{
    record(QStringLiteral("startBufferbloat"), {allowMetered});
    return m_startResult;
}

void FakeNetTools::dismissBufferbloatConfirm()
{
    record(QStringLiteral("dismissBufferbloatConfirm"));
}

void FakeNetTools::cancel()
{
    record(QStringLiteral("cancel"));
}
