#include "features/systools/SystemInfoRows.h"

#include "features/core/ScriptText.h"
#include "features/systools/SystemToolsScript.h"

#include <QStringList>

namespace {

const QString kNotAvailable = QStringLiteral("N/A");

// A field as a whole number; 0 when it is missing, not a number or outside 32 bits.
int fieldNumber(const QStringList &fields, qsizetype index)
{
    bool ok = false;
    const int n = fields.value(index).trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

QVariantMap memoryRow(const QStringList &fields)
{
    const QString type = fields.value(1).trimmed();
    const int configured = fieldNumber(fields, 2);
    const int rated = fieldNumber(fields, 3);
    const int modules = fieldNumber(fields, 4);
    QStringList pl;
    QStringList en;
    if (!type.isEmpty()) {
        pl << type;
        en << type;
    }
    if (configured > 0) {
        pl << QStringLiteral("%1 MHz (skonfigurowana)").arg(configured);
        en << QStringLiteral("%1 MHz configured").arg(configured);
        if (rated > 0 && rated != configured) {
            pl << QStringLiteral("znamionowa %1 MHz").arg(rated);
            en << QStringLiteral("rated %1 MHz").arg(rated);
        }
    } else if (rated > 0) {
        pl << QStringLiteral("%1 MHz (znamionowa)").arg(rated);
        en << QStringLiteral("%1 MHz rated").arg(rated);
    }
    if (modules > 0) {
        pl << formatCountPl(modules, QStringLiteral("moduł"), QStringLiteral("moduły"), QStringLiteral("modułów"));
        en << QStringLiteral("%1 module%2").arg(modules).arg(modules == 1 ? QString() : QStringLiteral("s"));
    }
    // A total the script could not add up is unknown, not a size of nothing.
    const QString total = fields.value(0).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool numeric = false;
    total.toDouble(&numeric);
    const QString value = numeric ? total + QStringLiteral(" GB") : kNotAvailable;
    return makeSystemInfoRow(QStringLiteral("RAM"), value, joinDetailParts(pl), joinDetailParts(en));
}

QVariantMap diskRow(const QStringList &fields)
{
    const int n = fieldNumber(fields, 1);
    const QString en = QStringLiteral("used · %1 volume%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
    const QString pl = QStringLiteral("zajęte · ")
        + formatCountPl(n, QStringLiteral("wolumin"), QStringLiteral("woluminy"), QStringLiteral("woluminów"));
    return makeSystemInfoRow(QStringLiteral("DISK"), fields.value(0).trimmed(), pl, en);
}

} // namespace

QVariantMap makeSystemInfoRow(const QString &category, const QString &value, const QString &detailPl,
                              const QString &detailEn)
{
    return {{QStringLiteral("category"), category},
            {QStringLiteral("value"), value},
            {QStringLiteral("detailPl"), detailPl},
            {QStringLiteral("detailEn"), detailEn}};
}

QString formatCountPl(qint64 n, const QString &one, const QString &few, const QString &many)
{
    const qint64 last = n % 10;
    const qint64 lastTwo = n % 100;
    const QString &form = n == 1 ? one : (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) ? few : many;
    return QStringLiteral("%1 %2").arg(n).arg(form);
}

QString joinDetailParts(const QStringList &parts)
{
    return parts.join(QStringLiteral(" · "));
}

QString systemInfoScript()
{
    return systemToolsScript(QStringLiteral("system-info"));
}

QVariantList parseSystemInfoOutput(const QString &output)
{
    QVariantList rows;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar <= 0)
            continue;
        // Every part the script printed is shown, so each is kept as a page can show it.
        QStringList fields = scriptLineFields(line);
        const QString tag = fields.takeFirst();
        if (tag == QLatin1String("RAM"))
            rows.append(memoryRow(fields));
        else if (tag == QLatin1String("DISK"))
            rows.append(diskRow(fields));
        else
            rows.append(makeSystemInfoRow(tag, fields.value(0).trimmed(), fields.value(1).trimmed(), fields.value(1).trimmed()));
    }
    return rows;
}
