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

bool FakeWindowsTools::run(const QString &action, bool confirmed)
{
    record(QStringLiteral("run"), {action, confirmed});
    return true;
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
