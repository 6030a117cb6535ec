#pragma once

#include <QString>
#include <QVariantMap>

#include <array>

// The fixed plan every bufferbloat test runs.
namespace bufferbloat {
constexpr std::array<qint64, 3> PhaseLengthMs = {5000, 10000, 8000}; // idle, download, upload
constexpr qint64 PlannedMs = 23000;
constexpr std::array<qint64, 2> CapBytes = {250'000'000, 80'000'000};        // download, upload
constexpr std::array<qint64, 2> LargestRequestBytes = {25'000'000, 8'000'000}; // download, upload
constexpr qint64 SmallestRequestBytes = 500'000;
constexpr int ParallelTransfers = 4;
constexpr int FailedTransfersAllowed = 8;
constexpr qint64 WarmUpMs = 1000;
constexpr qint64 ProbeIntervalMs = 100;
constexpr int EchoTimeoutMs = 3000;
constexpr qint64 EchoDeadlineMs = 3300;
constexpr int ProbeSlots = 72;
constexpr int TickMs = 10;
constexpr qint64 ProgressIntervalMs = 250;
constexpr int MaxChartPoints = 240;
constexpr std::array<double, 5> GradeLimitsMs = {5.0, 30.0, 60.0, 200.0, 400.0};
} // namespace bufferbloat

// The plan keys every bufferbloat map carries, with the given state; server is the speed-test
// service's host.
QVariantMap bufferbloatPlanMap(const QString &state, const QString &server);

// What the machine's connection cost (NLM_CONNECTION_COST flags) says of a load of hundreds of
// megabytes: "unmetered", "metered" or "unknown" (also when the cost could not be read).
QString connectionCostAnswer(long error, quint32 cost);
// The same for the machine's connection now.
QString checkConnectionCost();
