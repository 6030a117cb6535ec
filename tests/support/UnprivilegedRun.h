#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program run where file permissions bite, so that a file of mode 000 cannot be read. A test
// process for which they do not (root, or anything holding CAP_DAC_OVERRIDE) runs the program in
// a user namespace of its own: there it keeps its own uid, so the clone's folders stay open to it
// however private they are (a clone in /root or in a folder from mktemp -d), but it holds no
// capability over the files outside that namespace, so their modes bite. No permission of any
// folder changes; the program works in a folder of its own below the test's temporary folder.
namespace UnprivilegedRun {

// Whether file permissions already bite for the test process itself.
bool permissionsBite();
// Why a program cannot be run so here (this host allows no user namespaces), for a skip; empty
// when it can.
QString unavailableReason();
// A fresh folder below the test's temporary folder; empty when it could not be made.
QString makeFolder(const QString &name);
// The environment of a test run inside folder: its own home, XDG folders and temporary folder.
QProcessEnvironment environmentIn(const QString &folder);
// Runs program with arguments where file permissions bite, in environment; its exit code (-1
// when it did not finish within timeoutMs) and what it wrote.
int run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, QString *output,
        int timeoutMs = 120000);

} // namespace UnprivilegedRun
