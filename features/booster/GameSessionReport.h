#pragma once

#include <QString>
#include <QVariantMap>

struct BoostSessionStats;

// A finished boost session as the session history keeps it: exactly sixteen keys, "game" (1 to
// 200 characters, trimmed), the numbers "startedMs", "seconds", "samples", "cpuAvg", "cpuPeak",
// "ramAvg", "ramPeak", "gpuAvg", "gpuPeak", "tempAvg", "tempPeak", "thermalPercent" and
// "powerPercent" (each in its range, whole, or -1 for not measured), "background" (at most three
// {exe, cpu}) and "hints" (known hint codes, each once).

// The report of a stored or newly made session, every value checked; empty when it names no
// game. A normalised report comes out unchanged.
QVariantMap buildGameSessionReport(const QVariantMap &stored);

// A session shorter than this leaves no report.
inline constexpr qint64 kReportedSessionMs = 30000;

// The report of a session from its measurements, before normalisation: averages and peaks,
// thermal and power shares, the three busiest background programs (share of all processorCount
// processors) and the hints.
QVariantMap sessionReportFromStats(const BoostSessionStats &stats, const QString &game, qint64 startedMs, qint64 elapsedMs,
                                   quint32 processorCount);
