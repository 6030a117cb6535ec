#include "tests/support/ProcessGroup.h"

#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

bool ProcessGroup::isAlive(pid_t group)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp …": the name may hold blanks, so read after its ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toInt() == group && fields.at(0) != "Z")
            return true;
    }
    return false;
}

bool ProcessGroup::start(QProcess &process, const QString &helper, const QStringList &arguments, const QProcessEnvironment &environment)
{
    process.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + helper);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    return process.waitForStarted(kPatienceMs);
}

ProcessGroup::Run ProcessGroup::runToEnd(const QString &helper, const QStringList &arguments, const QProcessEnvironment &environment)
{
    Run run;
    QProcess process;
    if (!start(process, helper, arguments, environment))
        return run;
    const pid_t group = pid_t(process.processId());
    if (!process.waitForFinished(kPatienceMs))
        return run;
    run.output = process.readAllStandardOutput();
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.groupGone = QTest::qWaitFor([&] { return !isAlive(group); }, kPatienceMs);
    return run;
}

int ProcessGroup::exitCodeOf(QProcess &process, QString *output, int timeoutMs)
{
    const bool finished = process.waitForFinished(timeoutMs);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        if (output)
            *output += QStringLiteral("\n[still running after %1 ms: killed]").arg(timeoutMs);
        return -1;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        return process.exitCode();
    // What ended it, for the failure that quotes the output: a crash prints nothing by itself.
    if (output)
        *output += QStringLiteral("\n[ended by signal %1]").arg(process.exitCode());
    return -1;
}
