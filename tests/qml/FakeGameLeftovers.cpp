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

QString FakeGameLeftovers::clean(const QStringList &ids, bool foldersConfirmed)
{
    record(QStringLiteral("clean"), {ids, foldersConfirmed});
    return m_cleanAnswer;
}

void FakeGameLeftovers::cancel()
{
    record(QStringLiteral("cancel"));
}

bool FakeGameLeftovers::steamRunning()
{
    record(QStringLiteral("steamRunning"));
    return m_steamRunningAnswer;
}

bool FakeGameLeftovers::openFolder(const QString &id)
{
    record(QStringLiteral("openFolder"), {id});
    return true;
}

bool FakeGameLeftovers::openStorePage(int appid)
{
    record(QStringLiteral("openStorePage"), {appid});
    return appid > 0;
}

void FakeGameLeftovers::dismissResult()
{
    record(QStringLiteral("dismissResult"));
    if (m_lastResult.isEmpty())
        return;
    m_lastResult.clear();
    emit changed();
}
