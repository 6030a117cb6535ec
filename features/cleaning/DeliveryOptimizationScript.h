#pragma once

#include <QString>

// The script the cleaning runs to empty the Delivery Optimization cache: it prints exactly one
// line, "PACEFIRE:ok", "PACEFIRE:unsupported" (no such cmdlet on this Windows), "PACEFIRE:denied"
// or "PACEFIRE:failed " followed by the error's category.
inline const QString &deliveryOptimizationScript()
{
    static const QString script = QStringLiteral(
        "$ErrorActionPreference = 'Stop'; try { Delete-DeliveryOptimizationCache -Force; 'PACEFIRE:ok' } "
        "catch [System.Management.Automation.CommandNotFoundException] { 'PACEFIRE:unsupported' } "
        "catch { if ($_.CategoryInfo.Category -eq 'PermissionDenied' -or $_.Exception -is [System.UnauthorizedAccessException]) "
        "{ 'PACEFIRE:denied' } else { 'PACEFIRE:failed ' + $_.CategoryInfo.Category } }");
    return script;
}
