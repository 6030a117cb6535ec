#include "features/systools/DiskHealth.h"

#include "features/core/ScriptText.h"
#include "features/systools/SystemToolsScript.h"

#include <QStringList>
#include <QVariantMap>

#include <cmath>

namespace {

const QString kNotAvailable = QStringLiteral("N/A");
const QString kUnknown = QStringLiteral("Unknown");
const QString kDrivePrefix = QStringLiteral("DRIVELETTER:");
constexpr double kBytesToGiB = 9.313225746154785e-10;

QString field(const QStringList &fields, qsizetype index, const QString &missing)
{
    return index < fields.size() ? fields[index] : missing;
}

QString sizeGbText(const QString &bytesText)
{
    bool ok = false;
    const qulonglong bytes = bytesText.toULongLong(&ok);
    return ok ? QString::number(double(bytes) * kBytesToGiB, 'f', 0) : kNotAvailable;
}

QString verdictOf(const QString &printed)
{
    return printed == QLatin1String("Good") || printed == QLatin1String("Warning") || printed == QLatin1String("Bad") ? printed : kUnknown;
}

QVariantMap diskEntry(const QStringList &fields, bool elevated)
{
    return {{QStringLiteral("name"), field(fields, 0, QString())},
            {QStringLiteral("sizeGb"), sizeGbText(field(fields, 1, QString()))},
            {QStringLiteral("health"), field(fields, 2, QString())},
            {QStringLiteral("temp"), field(fields, 3, kNotAvailable)},
            {QStringLiteral("smart"), verdictOf(field(fields, 4, QString()))},
            {QStringLiteral("mediaType"), field(fields, 5, kUnknown)},
            {QStringLiteral("busType"), field(fields, 6, kUnknown)},
            {QStringLiteral("wear"), field(fields, 7, kNotAvailable)},
            {QStringLiteral("driveLetters"), field(fields, 8, QString())},
            {QStringLiteral("readErrors"), field(fields, 9, kNotAvailable)},
            {QStringLiteral("writeErrors"), field(fields, 10, kNotAvailable)},
            {QStringLiteral("powerOnHours"), field(fields, 11, kNotAvailable)},
            {QStringLiteral("detailsNeedAdmin"), !elevated && field(fields, 12, QString()) == QLatin1String("failed")}};
}

double gigabytes(const QString &text, bool *ok)
{
    QString t = text;
    const double value = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(ok);
    *ok = *ok && std::isfinite(value);
    return value;
}

QVariantMap driveEntry(const QStringList &fields)
{
    bool totalOk = false;
    bool usedOk = false;
    const double total = gigabytes(fields[1], &totalOk);
    const double used = gigabytes(fields[2], &usedOk);
    QString usedPct = kNotAvailable;
    if (totalOk && usedOk)
        usedPct = total <= 0 ? QStringLiteral("0") : QString::number(used / total * 100.0, 'f', 0);
    return {{QStringLiteral("letter"), scriptTextHead(field(fields, 0, QString()) + QLatin1Char(':'))},
            {QStringLiteral("totalGb"), field(fields, 1, QString())},
            {QStringLiteral("usedGb"), field(fields, 2, QString())},
            {QStringLiteral("freeGb"), field(fields, 3, QString())},
            {QStringLiteral("usedPct"), usedPct}};
}

} // namespace

QString diskHealthScript()
{
    return systemToolsScript(QStringLiteral("disk-health"));
}

DiskHealthResult parseDiskHealthOutput(const QString &output, bool elevated)
{
    DiskHealthResult result;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(kDrivePrefix)) {
            const QStringList fields = scriptLineFields(QStringView(line).mid(kDrivePrefix.size()));
            if (fields.size() >= 4)
                result.drives.append(driveEntry(fields));
            continue;
        }
        // Each field as the script printed it, kept as a page can show it.
        const QStringList fields = scriptLineFields(line);
        if (fields.size() >= 5)
            result.disks.append(diskEntry(fields, elevated));
    }
    return result;
}
