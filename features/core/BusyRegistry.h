#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The gates that the program's own work closes while it runs.
enum class BusyGate : unsigned {
    // A change through the catalogue, undo or a restore point: no second such change starts.
    ChangeTask = 0x1,
    // Anything that changes the system: `systemChangeRunning` and the quit gate.
    SystemChange = 0x2,
    // Scheduled cleaning, automatic optimization and updates wait for it.
    AutomaticTasks = 0x4,
    // The settling of what an earlier process left waits for it.
    StartupSettling = 0x8,
    // The services beside Backend (Windows tools, Windows cleanup, game leftovers) wait for it.
    OtherServices = 0x10,
    // Work the program lets reach its end when it is asked to quit (a review on its way to the
    // vendor's service): the quit waits for it, within that work's own deadline, with the
    // windows gone (Backend::quitProgram).
    QuitHold = 0x20,
};
Q_DECLARE_FLAGS(BusyGates, BusyGate)
Q_DECLARE_OPERATORS_FOR_FLAGS(BusyGates)

// Who is busy, asked by the gates instead of reading each feature's flags. Each feature adds
// its work once, at start, with the gates that work closes; a gate is closed while any work
// that closes it says it is active.
class BusyRegistry
{
public:
    using ActiveCheck = std::function<bool()>;

    // Names are unique; adding a name again replaces its entry in place.
    void add(const QString &name, BusyGates gates, ActiveCheck active);

    bool busy(BusyGate gate) const;
    bool active(const QString &name) const;
    // The names of the active work that closes the gate, in the order they were added.
    QStringList activeWork(BusyGate gate) const;
    QStringList names() const;

private:
    struct Entry
    {
        QString name;
        BusyGates gates;
        ActiveCheck active;
    };
    QList<Entry> m_entries;
};
