#pragma once

#include "features/booster/BoosterNotice.h"
#include "features/booster/ProcessList.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The RAM boost: the working sets of the user's background apps emptied, never those of this
// program, the app in front, the boosted game, any running game it knows or Windows' own desktop
// processes. The decisions are here; the process calls come through WorkingSetApi.

struct RamBoostResult
{
    double freedMb = 0; // working sets before minus after, of the processes that shrank
    double availableGainMb = 0; // available physical memory after minus before; may be negative
    int trimmedCount = 0;
    bool availableMeasured = false;
};

struct RamBoostExclusions
{
    QSet<quint32> pids;
    QSet<QString> names; // lower case, without ".exe"
};

// The processes the boost leaves alone: this program's, the foreground app's and the boosted
// game's ids; "dwm", "audiodg", "csrss", "winlogon", "fontdrvhost", "explorer"; and the names of
// the foreground and boosted processes, the known games and FiveM's game processes found running
// (so other processes of the same name are spared too).
RamBoostExclusions ramBoostExclusions(const QList<ProcessEntry> &processes, quint32 ownPid, quint32 foregroundPid, quint32 sessionPid,
                                      const QHash<QString, QString> &knownGames,
                                      const std::function<bool(const QString &)> &isFiveMGameProcess);

// One process of the worker's snapshot.
struct RamBoostCandidate
{
    quint32 pid = 0;
    QString name; // without ".exe"; compared in lower case
    std::optional<quint32> sessionId; // empty when it cannot be read
};
// Whether the worker opens and trims the process: not the idle or system process, not excluded,
// and in the program's own Windows session.
bool shouldTrimProcess(const RamBoostCandidate &candidate, const RamBoostExclusions &exclusions, quint32 ownSessionId);

// The Windows calls the worker makes, each from the worker's thread.
struct WorkingSetApi
{
    // GlobalMemoryStatusEx: the available physical memory in bytes.
    std::function<std::optional<quint64>()> availablePhysicalBytes;
    // A Toolhelp snapshot with each process's session; false when none can be taken.
    std::function<bool(QList<RamBoostCandidate> *)> snapshot;
    // Opens the process with PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_SET_QUOTA, reads its
    // working set, empties it (SetProcessWorkingSetSize with -1, -1), reads it again and closes
    // the handle. False when it could not be opened or emptied; the sizes are those read.
    std::function<bool(quint32 pid, std::optional<quint64> *before, std::optional<quint64> *after)> trim;
};
// The calls above on the machine's processes and memory counters.
WorkingSetApi machineWorkingSetApi();

// The worker: one snapshot walk, each candidate opened once; touches nothing of the program's.
RamBoostResult trimWorkingSets(const RamBoostExclusions &exclusions, quint32 ownSessionId, const WorkingSetApi &api);

// "RAM Booster: moved %1 MB out of the working sets of %2 apps…" with the freed MB rounded, halves
// away from zero.
BoosterNotice ramBoostNotice(const RamBoostResult &result);
