#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/booster/BoosterController.h"
#include "features/booster/BoostTuning.h"
#include "features/booster/ProcessList.h"

#include <QCoreApplication>

// The game booster's state that deferral and the other features read, for their tests.
class BoosterTestAccess
{
public:
    static void setGameModeStatus(Backend &b, const QString &status) { BackendTestAccess::booster(b).gameModeStatus = status; }
    // A boost session for the running process, as the detection tick starts one.
    static void setBoostSession(Backend &b, quint32 pid, const QString &name)
    {
        BackendTestAccess::booster(b).startBoostSession(pid, name, listProcesses());
    }
    static void setScannedGames(Backend &b, const QVariantList &games)
    {
        BackendTestAccess::booster(b).scannedGames = games;
        emit b.scannedGamesChanged();
    }
    static void setKillList(Backend &b, const QStringList &list) { BackendTestAccess::booster(b).killList = list; }
    // Everything asked of the tuner's thread has run and its answers are in, those asked by the
    // answers too (a detection asks for a pass).
    static void settle(Backend &b)
    {
        BoosterController &booster = BackendTestAccess::booster(b);
        do {
            booster.tuning().waitForIdle();
            QCoreApplication::sendPostedEvents(&booster.tuning());
        } while (booster.tuningInFlight());
    }
};
