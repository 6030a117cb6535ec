// Runs the program's start-up function in this process with the user's runtime folder made
// unusable, so that the single-instance check fails: the critical box must appear (it is
// answered here) and start-up must return 1 without going on.

#include "app/Startup.h"

#include <QApplication>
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

int main(int, char **argv)
{
    QTemporaryDir root;
    const QString blocked = root.filePath(QStringLiteral("runtime"));
    QFile file(blocked);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "FAIL: cannot prepare the test\n");
        return 1;
    }
    file.close();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(blocked));

    QByteArray program = argv[0];
    QByteArray machine = "--machine-root=" + root.filePath(QStringLiteral("machine")).toLocal8Bit();
    char *arguments[] = {program.data(), machine.data(), nullptr};
    int count = 2;
    const int code = qMain(count, arguments);
    const QString expected = QStringLiteral("Nie można sprawdzić działającej instancji Pacefire. Spróbuj ponownie.\n\n"
                                            "Could not check for a running Pacefire instance. Please try again.");
    if (code != 1 || s_boxText != expected || s_windowSeen) {
        std::fprintf(stderr, "FAIL: code %d, window %d, box \"%s\"\n", code, int(s_windowSeen), qPrintable(s_boxText));
        return 1;
    }
    std::printf("PASS: check failure reported, exit code 1\n");
    return 0;
}
