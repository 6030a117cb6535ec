#include "app/TrayIcon.h"
#include "features/core/Backend.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QAction>
#include <QMenu>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

// The tray menu against a stand-in main window carrying the two properties the menu uses.
class TestTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void textsFollowTheLanguage();
    void openPages_data();
    void openPages();
    void showHideAndIconClicks();
    void balloonClickOpensTheDashboard();
    void exitPassesTheBusyGate();
    void showTellsWhetherTheDesktopShowsIt();
    void withoutWindowOnlyExitAndTexts();

private:
    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<QQuickWindow> m_window;
};

namespace {

QStringList texts(const TrayIcon &tray)
{
    QStringList list;
    for (const QAction *action : tray.entries())
        list << action->text();
    return list;
}

QAction *entry(const TrayIcon &tray, int index)
{
    return tray.entries().at(index);
}

} // namespace

void TestTrayIcon::init()
{
    m_machine = std::make_unique<TestMachine>();
    m_backend = std::make_unique<Backend>();
    m_window = std::make_unique<QQuickWindow>();
    m_window->setProperty("selectedPage", 0);
    m_window->setProperty("updateBlocked", false);
}

void TestTrayIcon::cleanup()
{
    m_window.reset();
    m_backend.reset();
    m_machine.reset();
}

void TestTrayIcon::textsFollowTheLanguage()
{
    BackendTestAccess::setLanguage(*m_backend, QStringLiteral("pl"));
    TrayIcon tray(*m_backend, m_window.get());
    const QStringList polish{QStringLiteral("Pokaż / Ukryj"), QStringLiteral("Otwórz optymalizację"),
                             QStringLiteral("Otwórz czyszczenie"), QStringLiteral("Wyjdź")};
    QCOMPARE(texts(tray), polish);
    // Menu order: show/hide, separator, the two pages, separator, exit.
    QCOMPARE(tray.menu()->actions().size(), 6);
    QVERIFY(tray.menu()->actions().at(1)->isSeparator());
    QVERIFY(tray.menu()->actions().at(4)->isSeparator());
    QCOMPARE(tray.icon()->contextMenu(), tray.menu());

    m_backend->setAppLanguage(QStringLiteral("en"));
    QCOMPARE(texts(tray), (QStringList{QStringLiteral("Show / Hide"), QStringLiteral("Open optimization"),
                                       QStringLiteral("Open cleaning"), QStringLiteral("Exit")}));
    BackendTestAccess::setLanguage(*m_backend, QStringLiteral("EN"));
    emit m_backend->appLanguageChanged();
    QCOMPARE(texts(tray), polish);
}

void TestTrayIcon::openPages_data()
{
    QTest::addColumn<int>("entryIndex");
    QTest::addColumn<bool>("updateBlocked");
    QTest::addColumn<int>("expectedPage");
    QTest::newRow("optimization") << 1 << false << 1;
    QTest::newRow("cleaning") << 2 << false << 3;
    QTest::newRow("cleaning while an update blocks") << 2 << true << 5;
}

void TestTrayIcon::openPages()
{
    QFETCH(int, entryIndex);
    QFETCH(bool, updateBlocked);
    QFETCH(int, expectedPage);
    m_window->setProperty("selectedPage", 5);
    m_window->setProperty("updateBlocked", updateBlocked);
    TrayIcon tray(*m_backend, m_window.get());
    QVERIFY(!m_window->isVisible());
    entry(tray, entryIndex)->trigger();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->property("selectedPage").toInt(), expectedPage);
}

void TestTrayIcon::showHideAndIconClicks()
{
    TrayIcon tray(*m_backend, m_window.get());
    emit tray.icon()->activated(QSystemTrayIcon::DoubleClick);
    emit tray.icon()->activated(QSystemTrayIcon::Context);
    QVERIFY(!m_window->isVisible());
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(m_window->isVisible());

    entry(tray, 0)->trigger();
    QVERIFY(!m_window->isVisible());
    entry(tray, 0)->trigger();
    QVERIFY(m_window->isVisible());

    m_window->showMinimized();
    emit m_backend->showWindowRequested();
    QVERIFY(m_window->visibility() != QWindow::Minimized);
    QVERIFY(m_window->isVisible());
}

// The window's close asks the service whether a tray icon would bring a hidden window back; the
// offscreen platform, as a desktop without a notification area, has none.
void TestTrayIcon::showTellsWhetherTheDesktopShowsIt()
{
    QVERIFY(!m_backend->trayAvailable());
    TrayIcon tray(*m_backend, m_window.get());
    QSignalSpy changed(m_backend.get(), &Backend::trayAvailableChanged);
    m_backend->setTrayAvailable(true);
    tray.show();
    QCOMPARE(m_backend->trayAvailable(), QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!m_backend->trayAvailable());
    QVERIFY(!tray.icon()->isVisible());
    QCOMPARE(changed.count(), 2);
}

void TestTrayIcon::balloonClickOpensTheDashboard()
{
    m_window->setProperty("selectedPage", 3);
    TrayIcon tray(*m_backend, m_window.get());
    emit tray.icon()->messageClicked();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->property("selectedPage").toInt(), 0);
}

void TestTrayIcon::exitPassesTheBusyGate()
{
    TrayIcon tray(*m_backend, m_window.get());
    BackendTestAccess::setLanguage(*m_backend, QStringLiteral("en"));
    *BackendTestAccess::flag(*m_backend, QStringLiteral("isOptimizing")) = true;
    QSignalSpy posted(m_backend.get(), &Backend::notificationReady);

    // Refused: the window comes forward with the warning and the loop goes on.
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, this, [] { QCoreApplication::exit(42); });
    QTimer::singleShot(0, this, [&] {
        entry(tray, 3)->trigger();
        fallback.start(100);
    });
    QCOMPARE(QCoreApplication::exec(), 42);
    QVERIFY(m_window->isVisible());
    QCOMPARE(posted.count(), 1);
    QVERIFY(posted.first().at(0).toString().startsWith(QStringLiteral("Pacefire does not close while")));

    *BackendTestAccess::flag(*m_backend, QStringLiteral("isOptimizing")) = false;
    QTimer::singleShot(0, this, [&] {
        entry(tray, 3)->trigger();
        fallback.start(100);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestTrayIcon::withoutWindowOnlyExitAndTexts()
{
    TrayIcon tray(*m_backend, nullptr);
    // The window entries do nothing; the tooltip is set; exit still passes the gate.
    for (int i = 0; i < 3; ++i)
        entry(tray, i)->trigger();
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(tray.icon()->toolTip(), m_backend->trayTooltipText());
    emit m_backend->trayTooltipUpdated(QStringLiteral("CPU 5%"));
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("CPU 5%"));

    *BackendTestAccess::flag(*m_backend, QStringLiteral("cleanWorking")) = true;
    QSignalSpy showWindow(m_backend.get(), &Backend::showWindowRequested);
    entry(tray, 3)->trigger();
    QCOMPARE(showWindow.count(), 1);
    // A balloon for an icon that is not shown is dropped.
    emit m_backend->trayMessageRequested(QStringLiteral("Pacefire"), QStringLiteral("done"));
}

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
