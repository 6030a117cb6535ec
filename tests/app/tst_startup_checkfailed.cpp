// Runs the program's start-up function in this process where the start cannot go on: the user's
// runtime folder made unusable, so that the single-instance check fails ("runtime", the
// default), or the simulated machine's description damaged ("machine"). The critical box must
// appear (it is answered here), name the real cause, and start-up must return 1 without going on.

#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QString s_boxText;
bool s_windowSeen = false;

void answerMessageBoxes()
{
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
    if (scenario == "runtime") {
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
    } else {
        std::fprintf(stderr, "FAIL: unknown scenario %s\n", scenario.constData());
        return 1;
    }

    QByteArray program = argv[0];
    QByteArray machine = "--machine-root=" + machineRoot.toLocal8Bit();
    char *arguments[] = {program.data(), machine.data(), nullptr};
    int count = 2;
    const int code = qMain(count, arguments);
    if (code != 1 || s_boxText != expected || s_windowSeen) {
        std::fprintf(stderr, "FAIL: code %d, window %d, box \"%s\"\n", code, int(s_windowSeen), qPrintable(s_boxText));
        return 1;
    }
    std::printf("PASS: %s: the cause named, exit code 1\n", scenario.constData());
    return 0;
}
