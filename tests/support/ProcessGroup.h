#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QProcess;

// A helper program of a test, started in a process group of its own so that the programs it
// starts die with it when the test kills it.
class ProcessGroup
{
public:
    // Whether a process of the group still runs (zombies waiting for their parent do not count).
    static bool isAlive(pid_t group);

    // Starts a helper of the test (a program beside it) in a group of its own, with its error
    // output forwarded; false when it did not start.
    static bool start(QProcess &process, const QString &helper, const QStringList &arguments, const QProcessEnvironment &environment);

    struct Run
    {
        QByteArray output;
        // It ended by a signal (it killed itself, as crash helpers do).
        bool killed = false;
        // The helper and every program it started are gone.
        bool groupGone = false;
    };
    // Starts a helper as start() does, waits for its end and for the end of every program it
    // started.
    static Run runToEnd(const QString &helper, const QStringList &arguments, const QProcessEnvironment &environment);

    // Waits for a started program (its channels merged) to end: its exit code, or -1 when it did
    // not end normally within timeoutMs (it is killed then), and what it wrote, with what ended
    // it where that was no exit of its own.
    static int exitCodeOf(QProcess &process, QString *output, int timeoutMs);
};
