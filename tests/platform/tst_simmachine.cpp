#include "platform/sim/SimMachine.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using platform::sim::SimMachine;

class TestSimMachine : public QObject
{
    Q_OBJECT

private slots:
    void opensTogetherAllSucceed();
};

// The program and whoever else looks at its machine (a test, a second start) open it at the same
// moment: each renews the links to the stand-in, and none may fail because another made a link
// first.
void TestSimMachine::opensTogetherAllSucceed()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QString error;
    QVERIFY2(SimMachine::open(root.path(), TestMachine::standinPath(), {}, &error), qPrintable(error));
    // Two stand-ins by turns: every round finds each link pointing elsewhere and renews it.
    const QString other = root.filePath(QStringLiteral("other-standin"));
    QVERIFY(QFile::copy(TestMachine::standinPath(), other));
    for (int round = 0; round < 40; ++round) {
        const QString standin = round % 2 ? TestMachine::standinPath() : other;
        std::atomic<int> failed = 0;
        QString firstWhy;
        std::mutex whyLock;
        std::atomic<bool> go = false;
        std::vector<std::thread> openers;
        for (int i = 0; i < 6; ++i) {
            openers.emplace_back([&] {
                while (!go)
                    std::this_thread::yield();
                QString why;
                if (!SimMachine::open(root.path(), standin, {}, &why)) {
                    ++failed;
                    const std::lock_guard lock(whyLock);
                    firstWhy = why;
                }
            });
        }
        go = true;
        for (std::thread &t : openers)
            t.join();
        QVERIFY2(failed == 0, qPrintable(firstWhy));
        const QFileInfo link(root.filePath(QStringLiteral("C/Windows/System32/cmd.exe")));
        QCOMPARE(link.symLinkTarget(), QFileInfo(standin).absoluteFilePath());
    }
}

QTEST_GUILESS_MAIN(TestSimMachine)
#include "tst_simmachine.moc"
