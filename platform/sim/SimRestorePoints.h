#pragma once

#include "platform/sim/SimStateFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class Registry;
}

namespace platform::sim {

class SimVolumes;

// System Restore on the simulated machine. The points are kept in "restorepoints.json" of the
// machine's folder (sequence number, description, creation time in UTC, type); each point keeps
// a copy of the machine's system state files as they were when it was made, in
// "restorepoints/<sequence>/". Whether System Protection is on for a drive is what Windows keeps
// in the registry: the drive's volume listed under SPP\Clients, and no DisableSR policy.
// Restoring is two steps, as on Windows: a request records the pending restore, and the
// machine's restart (SimMachine::restart) takes the point's state back.
class SimRestorePoints
{
public:
    struct Point
    {
        int sequence = 0;
        QString description;
        QDateTime creationTime; // UTC
        int restorePointType = 12; // MODIFY_SETTINGS
        int eventType = 100; // BEGIN_SYSTEM_CHANGE
    };

    enum class Creation {
        Created,
        // A point younger than the creation frequency exists: Windows makes none and says so
        // only as a warning.
        SkippedRecent,
        // System Protection is off for the system drive, or a policy turns System Restore off.
        ProtectionOff,
        // The list of points cannot be read: Windows makes none.
        Failed,
        // The point's copy of the machine's state could not be stored (a full disk): Windows
        // keeps no point it could not restore, and the cmdlet fails.
        NotStored,
    };

    SimRestorePoints(const QString &root, Registry &registry, SimVolumes &volumes);

    // Every point, oldest (lowest sequence number) first.
    QList<Point> points();
    // The same; FileCorrupt when the list cannot be read (told, and copied aside), with no point.
    long list(QList<Point> *points);

    // Makes a point as Windows does: only while System Protection is on for drive C, and not
    // when the newest point is younger than SystemRestorePointCreationFrequency minutes (HKLM,
    // DWORD; 1440 when missing, 0 keeps no interval). *sequence gets the new point's number.
    Creation create(const QString &description, int restorePointType, int eventType, const QDateTime &nowUtc,
                    int *sequence = nullptr);
    // A point made at creationTime (UTC) with the machine's state of now, whatever the rules;
    // returns its sequence number.
    int addPoint(const QString &description, const QDateTime &creationTime);
    // Removes every point (what Windows does when System Protection is turned off).
    void clear();

    bool protectionOn(QChar drive);
    // Enable-ComputerRestore: lists the drive's volume under SPP\Clients. 0, or the Win32 error
    // of the refusal (1058 while a policy turns System Restore off; 5 from a process that is not
    // elevated).
    long enableProtection(QChar drive);
    // Turns System Protection off for the drive and deletes its points.
    long disableProtection(QChar drive);

    // Restore-Computer: records the restore of an existing point for the next restart.
    bool requestRestore(int sequence);
    std::optional<int> pendingRestore();
    // The restart: puts back the state files of the pending point and forgets the request.
    // Returns the point's sequence number, or 0 when no restore was pending.
    int applyPendingRestore();

    // The state files a point captures, in the machine's folder.
    static QStringList capturedStateFiles();

private:
    int recordPoint(const QString &description, int restorePointType, int eventType, const QDateTime &creationTime);
    bool capture(int sequence);
    QString captureFolder(int sequence) const;

    QString m_root;
    Registry &m_registry;
    SimVolumes &m_volumes;
    SimStateFile m_file;
};

} // namespace platform::sim
