#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program run as a user for whom file permissions bite. A suite run as root reads a file of mode
// 000 all the same, so there the program runs as "nobody" (through setpriv); run by a normal user
// it runs as that user. The program works in a folder of its own below the test's temporary
// folder, given to that user; nothing outside the test's folder changes but the permission to
// pass through the test's own temporary folders.
namespace UnprivilegedRun {

// Whether the test process is root, for whom permissions do not bite.
bool asRoot();
// A fresh folder below the test's temporary folder that the unprivileged user owns, empty when
// it could not be made so.
QString makeFolder(const QString &name);
// The environment of a test run inside folder: its own home, XDG folders and temporary folder.
QProcessEnvironment environmentIn(const QString &folder);
// Runs program with arguments as the unprivileged user, in environment; its exit code (-1 when it
// did not finish within timeoutMs) and what it wrote.
int run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, QString *output,
        int timeoutMs = 120000);

} // namespace UnprivilegedRun
