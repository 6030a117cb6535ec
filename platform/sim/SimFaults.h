#pragma once

#include "platform/sim/SimStateFile.h"

#include <QString>

#include <optional>

namespace platform::sim {

// A failure the simulated machine is told to produce: when a call of `facility` ("registry",
// "process"…) and `op` ("setValue", "*" for any) addresses a target that starts with `target`
// (letter case ignored; empty for any), it answers with `error` after waiting `hangMs`, or, for
// a program, with `exitCode` and `output`. `times` counts how often it still fires (-1: always).
// A fault with a `gate` (a local file) holds its answer back while that file exists, so a test
// can act at the moment the call is made and then let it go on; `hangMs` then bounds the wait
// (60 s when 0). Facility "file" (the file functions of the safe delete) has the ops
// "attributes", "list", "open", "delete" and "owner", with the item's local path as target: error 5
// answers "access denied", 32 "in use" (files are never really locked here, and tests run as
// root, where permissions deny nothing).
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
    QString gate = {};

    QJsonObject toJson() const;
    static Fault fromJson(const QJsonObject &object);
    // A Windows program (its file name) that ends with the exit code when its command line starts
    // with target (any command line when target is empty).
    static Fault programExit(const QString &program, const QString &target, int exitCode);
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

    // Whether any fault of the facility may still fire: a cheap test before a run of many calls.
    bool has(const QString &facility);

    void add(const Fault &fault);
    void clear();

private:
    SimStateFile m_file;
};

} // namespace platform::sim
