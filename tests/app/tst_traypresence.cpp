// The tray icon on a real X server whose notification area comes and goes: an X client of its own
// (tray_owner) owns the tray selection as a desktop panel does, and is killed as a crashing panel
// is. The icon and what the service tells the window (whether a closed window can be brought back
// from the tray) follow the area: gone with it, docked afresh in the next one, and docked in one
// that appears only after start. Runs on a virtual X display (tst_traypresence_x11).

#include "app/SceneGraphChoice.h"
#include "app/TrayIcon.h"
#include "features/core/Backend.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"

#include <QProcess>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// One notification area: the tray_owner process, and the icons it was asked to dock.
class TrayOwner
{
public:
    TrayOwner()
    {
        m_process.setProgram(QStringLiteral(TRAY_OWNER));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }

    ~TrayOwner() { crash(); }

    // The selection is its own.
    bool ready()
    {
        while (!m_output.contains("ready\n")) {
            if (!m_process.waitForReadyRead(kPatienceMs))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }

    // An icon asked to be docked here.
    bool docked()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output.contains("dock ");
    }

    // Killed by its process id, as a panel that crashes: the X server destroys its window.
    void crash()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(kPatienceMs);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class TestTrayPresence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followsAnAreaThatGoesAndComesBack();
    void docksInAnAreaThatAppearsAfterStart();

private:
    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestTrayPresence::initTestCase()
{
    // The window draws as the program's would: on this host, not with an OpenGL drawn by the
    // processor, whose driver Qt loads and leaves allocations of behind it.
    chooseSceneGraph();
}

void TestTrayPresence::init()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Each test starts on a display without an area: the last one's end is seen once the X
    // server's word that its window went has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), kPatienceMs);
    m_machine = std::make_unique<TestMachine>();
    m_backend = std::make_unique<Backend>();
    m_window = std::make_unique<QQuickWindow>();
    m_window->setProperty("selectedPage", 0);
    m_window->setProperty("updateBlocked", false);
}

void TestTrayPresence::cleanup()
{
    m_window.reset();
    m_backend.reset();
    m_machine.reset();
}

void TestTrayPresence::followsAnAreaThatGoesAndComesBack()
{
    auto panel = std::make_unique<TrayOwner>();
    QVERIFY(panel->ready());
    TrayIcon tray(*m_backend, m_window.get());
    tray.show();
    QVERIFY(m_backend->trayAvailable());
    QVERIFY(tray.icon()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(panel->docked(), kPatienceMs);

    panel->crash();
    QTRY_VERIFY_WITH_TIMEOUT(!m_backend->trayAvailable(), kPatienceMs);
    QVERIFY(!tray.icon()->isVisible());

    TrayOwner restarted;
    QVERIFY(restarted.ready());
    QTRY_VERIFY_WITH_TIMEOUT(m_backend->trayAvailable(), kPatienceMs);
    QVERIFY(tray.icon()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(restarted.docked(), kPatienceMs);
}

void TestTrayPresence::docksInAnAreaThatAppearsAfterStart()
{
    TrayIcon tray(*m_backend, m_window.get());
    tray.show();
    QVERIFY(!m_backend->trayAvailable());
    QVERIFY(!tray.icon()->isVisible());

    TrayOwner panel;
    QVERIFY(panel.ready());
    QTRY_VERIFY_WITH_TIMEOUT(m_backend->trayAvailable(), kPatienceMs);
    QVERIFY(tray.icon()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(panel.docked(), kPatienceMs);
}

QTEST_MAIN(TestTrayPresence)
#include "tst_traypresence.moc"
