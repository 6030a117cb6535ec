#pragma once

#include <QString>
#include <QVariantList>

// The system repair: DISM, SFC and CHKDSK in one hidden PowerShell script, one result row per
// tool ({name, status "ok"/"warning"/"error", message}).

constexpr int kSystemRepairTimeoutMs = 1800000;

// applyRepairs: DISM /RestoreHealth and SFC /scannow; otherwise the check-only /CheckHealth and
// /verifyonly.
QString systemRepairScript(bool applyRepairs);
// The rows of the script's output, in step order. A step that started and never ended (the run was
// killed at its time-out) gets a "warning" row with the message "timeout". With no row at all, the
// single row "Narzędzia naprawcze Windows" with the error text (first 300 characters) or the
// advice to run as administrator.
QVariantList parseSystemRepairOutput(const QString &output, const QString &errorText);
