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

void FakeWindowsTools::scan()
{
    record(QStringLiteral("scan"));
}

bool FakeWindowsTools::run(const QString &action, bool confirmed)
{
    record(QStringLiteral("run"), {action, confirmed});
    if (m_runAnnounces)
        emit changed();
    return m_runResult;
}

void FakeWindowsTools::open(const QString &destination)
{
    record(QStringLiteral("open"), {destination});
}

void FakeWindowsTools::refreshGaming()
{
    record(QStringLiteral("refreshGaming"));
}

void FakeWindowsTools::refreshDisplays()
{
    record(QStringLiteral("refreshDisplays"));
}

void FakeWindowsTools::applyBestRefresh(const QString &device, bool confirmed)
{
    record(QStringLiteral("applyBestRefresh"), {device, confirmed});
}

void FakeWindowsTools::keepRefresh()
{
    record(QStringLiteral("keepRefresh"));
}

void FakeWindowsTools::revertRefresh()
{
    record(QStringLiteral("revertRefresh"));
}

void FakeWindowsTools::restoreRefresh(const QString &device)
{
    record(QStringLiteral("restoreRefresh"), {device});
}

void FakeWindowsTools::dismissPinTip()
{
    record(QStringLiteral("dismissPinTip"));
}

void FakeWindowsTools::refreshPinState()
{
    record(QStringLiteral("refreshPinState"));
}

void FakeWindowsTools::requestPin()
{
    record(QStringLiteral("requestPin"));
}

QString FakeWindowsTools::statusText(const QString &language) const
{
    if (m_statusCode.isEmpty())
        return QString();
    QString text = language + QLatin1Char(':') + m_statusCode;
    if (m_statusKind == QLatin1String("error") && !m_statusDetail.isEmpty())
        text += QLatin1Char('\n') + m_statusDetail;
    return text;
}
