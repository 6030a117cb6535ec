#include "features/systools/SystemToolsScript.h"

#include <QFile>
#include <QStringList>

QString joinScriptLines(const QString &text)
{
    QString joined;
    QString previous;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!joined.isEmpty()) {
            const bool attached = previous.endsWith(QLatin1Char('{')) || line.startsWith(QLatin1Char('}'));
            joined += attached ? QStringLiteral(" ") : QStringLiteral("; ");
        }
        joined += line;
        previous = line;
    }
    return joined;
}

QString systemToolsScript(const QString &name)
{
    QFile file(QStringLiteral(":/systools/%1.ps1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return joinScriptLines(QString::fromUtf8(bytes));
}
