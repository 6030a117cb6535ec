#include "features/core/Backend.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The application core's own members of the interface.
class TestBackendInterface : public QObject
{
    Q_OBJECT

private slots:
    void formatSize_data();
    void formatSize();
    void returnPage();
    void languageAndTheme();
    void copyTextToClipboard();
    void trackScreenView();
    void elevation_data();
    void elevation();
    void elevationRefusedByBusyGates();
    void requestQuit();
};

namespace {

// Runs the event loop, does action in it, and answers the loop's exit code: 0 when action quit
// the application, 42 when it did not.
int loopExitCodeAfter(const std::function<void()> &action)
{
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(42); });
    QTimer::singleShot(0, qApp, [&] {
        action();
        fallback.start(100);
    });
    return QCoreApplication::exec();
}

} // namespace

void TestBackendInterface::formatSize_data()
{
    QTest::addColumn<double>("mb");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0 MB";
    QTest::newRow("rounded down") << 1023.4 << "1023 MB";
    QTest::newRow("rounded up, still below") << 1023.6 << "1024 MB";
    QTest::newRow("one gigabyte") << 1024.0 << "1.0 GB";
    QTest::newRow("one and a half") << 1536.0 << "1.5 GB";
    QTest::newRow("no digit grouping") << 1048576.0 << "1024.0 GB";
    QTest::newRow("negative") << -5.0 << "-5 MB";
}

void TestBackendInterface::formatSize()
{
    QFETCH(double, mb);
    QFETCH(QString, expected);
    TestMachine machine;
    Backend backend;
    QCOMPARE(backend.formatSize(mb), expected);
}

void TestBackendInterface::returnPage()
{
    TestMachine machine;
    Backend backend;
    QCOMPARE(backend.takeReturnPage(), -1);
    backend.saveReturnPage(-3);
    QCOMPARE(backend.takeReturnPage(), 0);
    backend.saveReturnPage(40);
    QCOMPARE(backend.settings().value(QStringLiteral("returnPage")).toInt(), 11);
    QCOMPARE(backend.takeReturnPage(), 11);
    QCOMPARE(backend.takeReturnPage(), -1);
    QVERIFY(!backend.settings().contains(QStringLiteral("returnPage")));
}

void TestBackendInterface::languageAndTheme()
{
    TestMachine machine; // English system: the language starts as "en", the theme as "dark"
    Backend backend;
    QSignalSpy language(&backend, &Backend::appLanguageChanged);
    QSignalSpy theme(&backend, &Backend::appThemeChanged);
    QSignalSpy settings(&backend, &Backend::settingsChanged);
    const QStringList eventsBefore = BackendTestAccess::queuedUsageEvents(backend);

    for (const QString &ignored : {QStringLiteral("EN"), QStringLiteral("de"), QStringLiteral("en")})
        backend.setAppLanguage(ignored);
    for (const QString &ignored : {QStringLiteral("Light"), QStringLiteral("blue"), QStringLiteral("dark")})
        backend.setAppTheme(ignored);
    QCOMPARE(language.count() + theme.count() + settings.count(), 0);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend), eventsBefore);

    QStringList order;
    connect(&backend, &Backend::appLanguageChanged, this, [&order] { order << QStringLiteral("language"); });
    connect(&backend, &Backend::appThemeChanged, this, [&order] { order << QStringLiteral("theme"); });
    connect(&backend, &Backend::settingsChanged, this, [&order] { order << QStringLiteral("settings"); });
    backend.setAppLanguage(QStringLiteral("pl"));
    backend.setAppTheme(QStringLiteral("light"));
    QCOMPARE(order, (QStringList{QStringLiteral("language"), QStringLiteral("settings"), QStringLiteral("theme"),
                                 QStringLiteral("settings")}));
    QCOMPARE(backend.appLanguage(), QStringLiteral("pl"));
    QCOMPARE(backend.settings().value(QStringLiteral("appLanguage")).toString(), QStringLiteral("pl"));
    QCOMPARE(backend.settings().value(QStringLiteral("appTheme")).toString(), QStringLiteral("light"));
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend),
             eventsBefore + (QStringList{QStringLiteral("language_changed:pl"), QStringLiteral("theme_changed:light")}));
}

void TestBackendInterface::copyTextToClipboard()
{
    TestMachine machine;
    Backend backend;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    backend.notifyUser(QStringLiteral("stare"), QStringLiteral("old"), QStringLiteral("info"));
    QSignalSpy posted(&backend, &Backend::notificationReady);

    backend.copyTextToClipboard(QStringLiteral("   "));
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    QCOMPARE(posted.count(), 0);

    BackendTestAccess::setLanguage(backend, QStringLiteral("pl"));
    backend.copyTextToClipboard(QStringLiteral("  x \n"));
    QCOMPARE(clipboard->text(), QStringLiteral("x"));
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first().at(0).toString(), QStringLiteral("Skopiowano do schowka."));
    QCOMPARE(posted.first().at(1).toString(), QStringLiteral("success"));
    QCOMPARE(backend.lastNotification(), QStringLiteral("old"));
}

void TestBackendInterface::trackScreenView()
{
    TestMachine machine;
    Backend backend;
    const QStringList before = BackendTestAccess::queuedUsageEvents(backend);
    backend.trackScreenView(9);
    backend.trackScreenView(-1);
    backend.trackScreenView(6);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend), before);
    backend.trackScreenView(2);
    backend.trackScreenView(8);
    QCOMPARE(BackendTestAccess::queuedUsageEvents(backend), before + (QStringList{QStringLiteral("screen_game_booster:"), QStringLiteral("screen_repair:")}));
}

void TestBackendInterface::elevation_data()
{
    QTest::addColumn<QString>("prompt"); // the machine's answer to the elevation prompt
    QTest::addColumn<long>("fault"); // 0: none
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("polish");
    const QString cancelledEn = QStringLiteral("Restart as administrator was cancelled.");
    const QString cancelledPl = QStringLiteral("Anulowano ponowne uruchomienie jako administrator.");
    const QString failedEn = QStringLiteral("Could not restart the app as administrator.");
    const QString failedPl = QStringLiteral("Nie udało się uruchomić aplikacji jako administrator.");
    QTest::newRow("declined") << "decline" << 0L << "warning" << cancelledEn << cancelledPl;
    QTest::newRow("shell refuses") << "fail" << 0L << "error" << failedEn << failedPl;
    QTest::newRow("declined, by fault") << "accept" << platform::win32::Cancelled << "warning" << cancelledEn << cancelledPl;
    QTest::newRow("other error, by fault") << "accept" << 1155L << "error" << failedEn << failedPl;
}

void TestBackendInterface::elevation()
{
    QFETCH(QString, prompt);
    QFETCH(long, fault);
    QFETCH(QString, type);
    QFETCH(QString, english);
    QFETCH(QString, polish);
    TestMachine machine;
    machine.setMachineValue(QStringLiteral("session"), QStringLiteral("elevationPrompt"), prompt);
    if (fault != 0) {
        platform::sim::Fault rule;
        rule.facility = QStringLiteral("shell");
        rule.op = QStringLiteral("runas");
        rule.error = fault;
        machine.sim().faults().add(rule);
    }
    Backend backend;
    QVERIFY(!backend.isAdmin());
    QSignalSpy posted(&backend, &Backend::notificationReady);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("pl")}) {
        BackendTestAccess::setLanguage(backend, language);
        posted.clear();
        // The program keeps running: the loop ends only by the fallback.
        QCOMPARE(loopExitCodeAfter([&backend] { backend.requestAdminElevation(); }), 42);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.first().at(0).toString(), language == QLatin1String("en") ? english : polish);
        QCOMPARE(posted.first().at(1).toString(), type);
    }

    // An elevated process does nothing at all.
    machine.setElevated(true);
    QVERIFY(backend.isAdmin());
    posted.clear();
    backend.requestAdminElevation();
    QCOMPARE(posted.count(), 0);
}

void TestBackendInterface::elevationRefusedByBusyGates()
{
    TestMachine machine;
    machine.setMachineValue(QStringLiteral("session"), QStringLiteral("elevationPrompt"), QStringLiteral("decline")); // a prompt would post its own notice
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy posted(&backend, &Backend::notificationReady);

    backend.setExternalWork(true, QStringLiteral("gameLeftovers"));
    backend.requestAdminElevation();
    backend.setExternalWork(false, QString());
    *BackendTestAccess::flag(backend, QStringLiteral("undoWorking")) = true;
    backend.requestAdminElevation();
    *BackendTestAccess::flag(backend, QStringLiteral("undoWorking")) = false;
    *BackendTestAccess::flag(backend, QStringLiteral("repairRunning")) = true;
    backend.requestAdminElevation();

    QStringList messages;
    for (const QList<QVariant> &post : posted)
        messages << post.at(0).toString();
    QCOMPARE(messages, (QStringList{
                           QStringLiteral("Wait until removing game leftovers finishes (Cleaning tab)."),
                           QStringLiteral("Wait until Undo finishes."),
                           QStringLiteral("Wait until Pacefire finishes changing the system (optimization, undo, restore "
                                          "point, cleaning, repair or power plan)."),
                       }));
}

void TestBackendInterface::requestQuit()
{
    TestMachine machine;
    Backend backend;
    BackendTestAccess::setLanguage(backend, QStringLiteral("en"));
    QSignalSpy showWindow(&backend, &Backend::showWindowRequested);
    QSignalSpy posted(&backend, &Backend::notificationReady);

    *BackendTestAccess::flag(backend, QStringLiteral("cleanWorking")) = true;
    bool quitting = true;
    QCOMPARE(loopExitCodeAfter([&] { quitting = backend.requestQuit(); }), 42);
    QVERIFY(!quitting);
    QCOMPARE(showWindow.count(), 1);
    QCOMPARE(posted.count(), 1);
    QVERIFY(posted.first().at(0).toString().startsWith(QStringLiteral("Pacefire does not close while")));

    *BackendTestAccess::flag(backend, QStringLiteral("cleanWorking")) = false;
    QCOMPARE(loopExitCodeAfter([&] { quitting = backend.requestQuit(); }), 0);
    QVERIFY(quitting);
    QCOMPARE(showWindow.count(), 1);
}

QTEST_MAIN(TestBackendInterface)
#include "tst_backendinterface.moc"
