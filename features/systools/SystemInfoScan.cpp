#include "features/systools/SystemInfoScan.h"

#include "features/systools/GpuInventory.h"

namespace {

void appendRow(QVariantList &list, QVariantMap row, const QString &language)
{
    if (row.isEmpty())
        return;
    const QString detail = language == QLatin1String("en") ? row.value(QStringLiteral("detailEn")).toString()
                                                           : row.value(QStringLiteral("detailPl")).toString();
    row.insert(QStringLiteral("detail"), detail);
    list.append(row);
}

} // namespace

bool SystemInfoScan::addScriptRows(const QVariantList &rows, bool answerTooLarge)
{
    m_rows += rows;
    m_answerTooLarge = answerTooLarge;
    m_pending = std::max(0, m_pending - 1);
    return isComplete();
}

bool SystemInfoScan::addHardwareRows(const QVariantMap &gpuRow, const QVariantMap &displayRow)
{
    m_gpuRow = gpuRow;
    m_displayRow = displayRow;
    m_pending = std::max(0, m_pending - 1);
    return isComplete();
}

QVariantList SystemInfoScan::publishedRows(const QString &language) const
{
    QVariantList list;
    for (const QVariant &value : m_rows) {
        const QVariantMap row = value.toMap();
        appendRow(list, row, language);
        const QString category = row.value(QStringLiteral("category")).toString();
        if (category == QLatin1String("CPU"))
            appendRow(list, m_gpuRow, language);
        else if (category == QLatin1String("BIOS"))
            appendRow(list, m_displayRow, language);
    }
    if (m_rows.isEmpty()) {
        appendRow(list, m_gpuRow, language);
        appendRow(list, m_displayRow, language);
    }
    return list;
}

QPair<QVariantMap, QVariantMap> collectHardwareRows()
{
    const QVariantMap display = buildDisplayRow();
    return {buildGpuRow(), display};
}
