// The safe delete walk against the plain tools on the same tree in the same run: measuring a
// 200,000-file tree against `du -sb`, deleting it against `rm -rf`. Goals: within 1.2x and 1.5x.
// Usage: bench_delete_tree [files] (default 200000); the trees live in a temporary folder.

#include "features/cleaning/DeleteTree.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "platform/sim/SimMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFilesPerFolder = 100;
constexpr int kSubfolders = 10;

void buildTree(const QString &root, int files)
{
    const QByteArray content(64, 'x');
    int made = 0;
    for (int top = 0; made < files; ++top) {
        for (int sub = 0; sub < kSubfolders && made < files; ++sub) {
            const QString folder = QStringLiteral("%1/t%2/s%3").arg(root).arg(top).arg(sub);
            QDir().mkpath(folder);
            for (int f = 0; f < kFilesPerFolder && made < files; ++f, ++made) {
                QFile file(QStringLiteral("%1/f%2.dat").arg(folder).arg(f));
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                    qFatal("cannot write %s", qPrintable(file.fileName()));
            }
        }
    }
}

double runTool(const QString &program, const QStringList &arguments)
{
    QElapsedTimer timer;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return timer.nsecsElapsed() / 1e6;
}

double runWalk(const QString &root, bool deleteFiles, DeleteTreeResult *result)
{
    DeleteTreeOptions options;
    options.now = QDateTime::currentDateTimeUtc();
    QElapsedTimer timer;
    timer.start();
    *result = deleteTree({root}, options, deleteFiles);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int files = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;

    QTemporaryDir dir;
    QString error;
    auto machine = platform::sim::SimMachine::open(dir.path() + QStringLiteral("/machine"), QString(), {}, &error);
    if (!machine)
        qFatal("cannot open a machine: %s", qPrintable(error));
    platform::useMachine(machine);
    const QString drive = machine->root() + QStringLiteral("/C/Users/Player/AppData/Local/Temp");
    const QString a = drive + QStringLiteral("/a");
    const QString b = drive + QStringLiteral("/b");
    std::printf("building two trees of %d files...\n", files);
    buildTree(a, files);
    buildTree(b, files);

    // Measuring: best of three rounds each, alternating, on the same warm tree.
    double du = 1e18;
    double walk = 1e18;
    DeleteTreeResult measured;
    for (int round = 0; round < 3; ++round) {
        du = std::min(du, runTool(QStringLiteral("du"), {QStringLiteral("-sb"), a}));
        walk = std::min(walk, runWalk(a, false, &measured));
    }
    if (measured.files != files)
        qFatal("measured %d files, expected %d", measured.files, files);
    std::printf("measure: deleteTree %.0f ms, du -sb %.0f ms, ratio %.2f (goal 1.2)\n", walk, du, walk / du);

    // Deleting: each tree once, after the writes of building them reached the disk, so that
    // neither pays for them; the walk goes first.
    runTool(QStringLiteral("sync"), {});
    DeleteTreeResult deleted;
    const double del = runWalk(b, true, &deleted);
    runTool(QStringLiteral("sync"), {});
    const double rm = runTool(QStringLiteral("rm"), {QStringLiteral("-rf"), a});
    if (deleted.files != files || deleted.failed != 0)
        qFatal("deleted %d files with %d failures", deleted.files, deleted.failed);
    std::printf("delete: deleteTree %.0f ms, rm -rf %.0f ms, ratio %.2f (goal 1.5)\n", del, rm, del / rm);
    return 0;
}
