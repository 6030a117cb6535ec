#pragma once

#include <QPair>
#include <QVariantList>
#include <QVariantMap>

// One detailed system information scan: the script half and the hardware half run at the same
// time, each hands its rows in once, and the list is complete when both have. Shared by the two
// completion handlers of the scan (GUI thread only).
class SystemInfoScan
{
public:
    // The rows the script half parsed, and whether its answer was too large to read; true once
    // both halves are in.
    bool addScriptRows(const QVariantList &rows, bool answerTooLarge = false);
    // The GPU row (empty map when there is no hardware adapter) and the DISPLAY row; true once
    // both halves are in.
    bool addHardwareRows(const QVariantMap &gpuRow, const QVariantMap &displayRow);
    bool isComplete() const { return m_pending == 0; }

    // The list to publish: the script rows in order with the GPU row after the CPU row and the
    // DISPLAY row after the BIOS row, or only the GPU and DISPLAY rows when the script gave none;
    // empty maps left out; each row with detail set to detailEn when language is exactly "en",
    // else to detailPl.
    QVariantList publishedRows(const QString &language) const;
    bool answerTooLarge() const { return m_answerTooLarge; }

private:
    QVariantList m_rows;
    QVariantMap m_gpuRow;
    QVariantMap m_displayRow;
    int m_pending = 2;
    bool m_answerTooLarge = false;
};

// The hardware half, run on a pool thread: the GPU row first, the DISPLAY row second.
QPair<QVariantMap, QVariantMap> collectHardwareRows();
