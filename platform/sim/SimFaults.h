#pragma once

#include "platform/sim/SimStateFile.h"

#include <QString>

#include <optional>

namespace platform::sim {

// A failure the simulated machine is told to produce: when a call of `facility` ("registry",
// "process"…) and `op` ("setValue", "*" for any) addresses a target that starts with `target`
// (letter case ignored; empty for any), it answers with `error` after waiting `hangMs`, or, for
// a program, with `exitCode` and `output`. `times` counts how often it still fires (-1: always).
struct Fault
{
    QString facility;
    QString op;
    QString target;
    long error = 0;
    int hangMs = 0;
    int exitCode = 0;
    QString output;
    QString errorOutput;
    int times = -1;

    QJsonObject toJson() const;
    static Fault fromJson(const QJsonObject &object);
};

// The faults live in the machine's folder, so the stand-in for Windows programs, started as
// a child process, honours them as well.
class SimFaults
{
public:
    explicit SimFaults(const QString &path);

    // The matching fault, if any; a fault with a count is used up by this call. The hang, if
    // any, has already been waited for when this returns.
    std::optional<Fault> take(const QString &facility, const QString &op, const QString &target);

    void add(const Fault &fault);
    void clear();

private:
    SimStateFile m_file;
};

} // namespace platform::sim
