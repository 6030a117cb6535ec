#pragma once

#include "platform/statefile/StateFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What the benchmark reads of the Windows System Assessment Tool ("winsat.exe formal -xml
// <report>"): the step it prints, whether a run succeeded, and the scores of its report.

// The steps a batch of the tool's output moves through, each differing from the one before
// (current first): lines that start with ">" and hold no run time, without the ">" and without
// the arguments the tool quotes after the step's name, at most 90 characters.
QStringList benchmarkSteps(const QString &output, const QString &current);

// The report exists as a regular file: not a link, a folder or a device a program might have
// put in its place.
bool isRegularReportFile(const QString &path);

// A run succeeded when the tool exited normally with 0 and left a report written no earlier than
// 2 s before the run started.
bool winSatRunSucceeded(int exitCode, bool normalExit, const QString &reportPath, const QDateTime &startedAtUtc);

// The Windows scale of the tool's scores.
inline constexpr double kMinWinSatScore = 1.0;
inline constexpr double kMaxWinSatScore = 9.9;
// A number on that scale: not NaN, not infinite, 1.0 to 9.9.
bool isWinSatScore(double score);

// The first number of each score element ("SystemScore", "MemoryScore", "CpuScore",
// "GraphicsScore", "GamingScore", "DiskScore") as "systemScore" and so on. A report that is not
// well-formed XML gives the scores read before the fault, with *damaged (when given) set; a score
// the fault cuts is left out. A text that is no number ("abc", "0x10", "1e999") or a number off
// the scale (NaN, an infinity, -5, 99.9) is no score the tool gives: it is left out and its key
// listed in *unreadable (when given), and, being the element's first occurrence, it keeps a
// later one out.
QVariantMap readWinSatScores(const QByteArray &report, bool *damaged = nullptr, QStringList *unreadable = nullptr);

// The reports are small; anything larger is no report of the tool.
inline constexpr qint64 kMaxWinSatReportBytes = 16 * 1024 * 1024;

// The benchmark's result: {done: true, ok, the scores read, scoreCount, reportPath, outsideScale,
// failure}. The report is read only when the run succeeded and it is a regular file; ok needs at
// least one score. outsideScale lists the keys of the unreadable scores. failure says why a
// run without scores has none, the cause the user was told: "run" (the tool failed, was stopped
// or left no report with a score), "reportTooLarge" (the report was refused unread),
// "reportDamaged" (it is damaged before its first score), "scoresOutsideScale" (every score it
// held is unreadable); empty for a run with scores. A damaged report of which scores were read is
// copied aside and told through the reporter; one damaged before its first score is kept aside
// and told; one far too large is refused unread, kept aside and told. It reads the report: not
// for the GUI thread.
QVariantMap benchmarkResults(bool runSucceeded, const QString &reportPath, const StateFileReporter &reporter = {});
