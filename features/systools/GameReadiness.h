#pragma once

#include "features/windowstools/DisplayInventory.h"
#include "platform/PowerManagement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The game readiness check: what might hold a game back on this PC right now, as graded rows
// ({id, severity, icon, titleKey, detailKey, args, action}) and the count of measurable checks
// that passed.

struct ReadinessVolume
{
    QString root; // "C:\"
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
};

struct ReadinessInputs
{
    // Live statistics, as the program holds them. A GPU temperature or latency counts only while
    // fresh: read by the last probe, at most 59999 ms ago.
    bool cpuSampleValid = false;
    double cpuUsage = 0.0; // fraction of 1
    double ramTotalGb = 0.0;
    double ramUsage = 0.0; // fraction of 1
    bool gpuTempFresh = false;
    double gpuTemp = 0.0;
    bool latencyFresh = false;
    double networkLatency = 0.0;
    // The machine: none where the call failed.
    std::optional<platform::SystemPowerStatus> powerStatus;
    QString acPowerOverlay; // ActiveOverlayAcPowerScheme as stored; empty when unreadable
    std::optional<QUuid> activePowerScheme;
    QList<DisplayInfo> displays;
    QList<ReadinessVolume> volumes; // distinct volumes of Windows and the games, measured
    bool gameModeOff = false;
    QStringList processNames; // lower case, without ".exe", in process-list order
    // What other features last published.
    QVariantList diskHealth;
    QVariantList startupItems;
    double shaderCacheMb = 0.0;
};

struct ReadinessResult
{
    QVariantList rows; // problems (danger first), or the "ok" row, then the information rows
    int checksOk = 0;
    int checksTotal = 0;
};

ReadinessResult evaluateGameReadiness(const ReadinessInputs &inputs);
// The cleaning items whose recorded size is the shader cache.
QStringList readinessShaderCacheItems();

// Fills the machine part of the inputs: power status, power-mode overlay, active power plan,
// displays, game mode, processes, and the volumes that hold the given paths (Windows' drive first,
// then the games' executables), each volume once.
void readReadinessMachineState(const QStringList &diskCandidates, ReadinessInputs *inputs);

// Whether the readiness scan still waits for one of its inputs: a job runs and less than 50 s
// have passed since the scan began.
bool readinessStillWaiting(bool probeRunning, bool diskScanRunning, bool startupScanRunning, qint64 elapsedMs);
