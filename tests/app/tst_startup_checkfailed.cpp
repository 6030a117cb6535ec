// Runs the program's start-up function in this process where the start cannot go on: the user's
// runtime folder made unusable, so that the single-instance check fails ("runtime", the
// default), or the simulated machine's description damaged ("machine"). The critical box must
// appear (it is answered here), name the real cause, and start-up must return 1 without going on.
// With "closing", a first instance of the same user on the same machine is closing (its event
// loop has ended; it waits for a script that changes the system): the start must say so in the
// warning box and return 0, never end without a word. With "readonly", a new machine's folder
// lies on a read-only disk (a tmpfs in a namespace of the test's own): the box names the disk.

#include "app/SingleInstanceGuard.h"
#include "app/Startup.h"
#include "platform/MachineSetup.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

QString s_boxText;
bool s_windowSeen = false;
bool s_firstInstanceClosing = false;
SingleInstanceGuard *s_closingInstance = nullptr;

void answerMessageBoxes()
{
    // The parent of the read-only run only starts that run.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (s_firstInstanceClosing) {
        // The first instance, in this process before the start's own check: the same user, the
        // same machine, the same session folder.
        const QString session = SingleInstanceGuard::defaultSessionFolder();
        QString error;
        if (platform::setUpMachine(QCoreApplication::arguments(), &error)) {
            s_closingInstance = new SingleInstanceGuard(QStringLiteral("Pacefire"), session);
            s_closingInstance->markClosing();
        }
    }
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (qobject_cast<QQuickWindow *>(window))
                s_windowSeen = true;
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            s_boxText = box->text();
            box->accept();
        }
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(answerMessageBoxes)

int main(int argc, char **argv)
{
    const QByteArray scenario = argc > 1 ? QByteArray(argv[1]) : QByteArray("runtime");
    QTemporaryDir root;
    const QString machineRoot = root.filePath(QStringLiteral("machine"));
    QString expected;
    std::optional<FullDisk> readOnlyDisk;
    if (scenario == "readonly" && !FullDisk::isolated()) {
        QCoreApplication app(argc, argv);
        if (const QString why = FullDisk::unavailable(); !why.isEmpty()) {
            std::printf("SKIP: %s\n", qPrintable(why));
            return 0;
        }
        QString output;
        const int status = FullDisk::runIsolated(QCoreApplication::applicationFilePath(), {QStringLiteral("readonly")},
                                                 QProcessEnvironment::systemEnvironment(), &output, 4 * kPatienceMs);
        std::fputs(qPrintable(output), stdout);
        return status;
    }
    if (scenario == "readonly") {
        readOnlyDisk.emplace(machineRoot, 1024 * 1024);
        if (!readOnlyDisk->isValid() || !readOnlyDisk->makeReadOnly()) {
            std::fprintf(stderr, "FAIL: cannot prepare the read-only disk\n");
            return 1;
        }
        const QString cause = QStringLiteral("the simulated machine's folder %1 is on a read-only disk, so the machine cannot be set up there")
                                  .arg(machineRoot);
        expected = QStringLiteral("Nie można otworzyć maszyny Windows: %1\n\nCould not open the Windows machine: %1").arg(cause);
    } else if (scenario == "runtime") {
        const QString blocked = root.filePath(QStringLiteral("runtime"));
        QFile file(blocked);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "FAIL: cannot prepare the test\n");
            return 1;
        }
        file.close();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(blocked));
        expected = QStringLiteral("Nie można sprawdzić, czy Pacefire już działa: folder %1 nie jest dostępny jako prywatny folder tego "
                                  "użytkownika.\n\nCould not check for a running Pacefire instance: the folder %1 cannot be used as this "
                                  "user's private folder.")
                       .arg(blocked);
    } else if (scenario == "machine") {
        QDir().mkpath(machineRoot);
        QFile file(machineRoot + QStringLiteral("/machine.json"));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "FAIL: cannot prepare the test\n");
            return 1;
        }
        file.write("{\"user\": {\"na");
        file.close();
        expected = QStringLiteral("Nie można otworzyć maszyny Windows: its description %1/machine.json is damaged (it names no user)\n\n"
                                  "Could not open the Windows machine: its description %1/machine.json is damaged (it names no user)")
                       .arg(machineRoot);
    } else if (scenario == "closing") {
        const QString runtime = root.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        s_firstInstanceClosing = true;
        expected = QStringLiteral("Pacefire wciąż się zamyka. Uruchom go ponownie za chwilę.\n\nPacefire is still closing. Start it again in a moment.");
    } else {
        std::fprintf(stderr, "FAIL: unknown scenario %s\n", scenario.constData());
        return 1;
    }

    QByteArray program = argv[0];
    QByteArray machine = "--machine-root=" + machineRoot.toLocal8Bit();
    char *arguments[] = {program.data(), machine.data(), nullptr};
    int count = 2;
    const int code = qMain(count, arguments);
    const bool firstWasThere = !s_firstInstanceClosing || (s_closingInstance && s_closingInstance->state() == SingleInstanceGuard::FirstInstance);
    delete s_closingInstance;
    const int expectedCode = s_firstInstanceClosing ? 0 : 1;
    if (code != expectedCode || s_boxText != expected || s_windowSeen || !firstWasThere) {
        std::fprintf(stderr, "FAIL: code %d, window %d, first instance %d, box \"%s\"\n", code, int(s_windowSeen), int(firstWasThere),
                     qPrintable(s_boxText));
        return 1;
    }
    std::printf("PASS: %s: the cause named, exit code %d\n", scenario.constData(), expectedCode);
    return 0;
}
