#pragma once

#include "platform/sim/SimStateFile.h"

#include <QList>

#include <optional>

namespace platform::sim {

// The task scheduler of the simulated machine, kept in "tasks.json" of its folder: each task's
// full path ("\Microsoft\Windows\…\Consolidator", letter case ignored), whether it is enabled,
// and whether changing it needs an elevated process (the system's own tasks do). The stand-in
// for schtasks.exe reads and changes it.
class SimScheduledTasks
{
public:
    explicit SimScheduledTasks(const QString &path);

    struct Task
    {
        QString path;
        bool enabled = true;
        bool needsElevation = true;
    };

    // Registers tasks, or replaces those with the same paths.
    void add(const QList<Task> &tasks);
    void add(const QString &path, bool enabled, bool needsElevation = true) { add({{path, enabled, needsElevation}}); }
    // Deletes a task (tests: a task removed after a change).
    void remove(const QString &path);
    std::optional<Task> task(const QString &path);
    // False when the machine has no such task.
    bool setEnabled(const QString &path, bool enabled);

    // A task path as the scheduler keeps it: beginning with a backslash.
    static QString fullPath(const QString &path);

private:
    SimStateFile m_file;
};

} // namespace platform::sim
