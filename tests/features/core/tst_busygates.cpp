#include "features/core/Backend.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/TestMachine.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// What each gate answers: empty for "free", otherwise the text it posts in one language.
struct Answers
{
    QString external;
    QString systemChange;
    QString busyWaiting;
    QString busyQuitting;
};

const QString kGeneralWaiting = QStringLiteral(
    "Wait until Pacefire finishes changing the system (optimization, undo, restore point, cleaning, repair or power plan).");
const QString kGeneralQuitting = QStringLiteral(
    "Pacefire does not close while it changes the system (optimization, undo, restore point, cleaning, repair or power plan). "
    "Close it once that has finished.");
const QString kOgolneCzekanie = QStringLiteral(
    "Poczekaj, aż Pacefire zakończy zmianę w systemie (optymalizacja, cofanie, punkt przywracania, czyszczenie, naprawa lub plan zasilania).");
const QString kOgolneZamykanie = QStringLiteral(
    "Pacefire nie zamknie się w trakcie zmiany w systemie (optymalizacja, cofanie, punkt przywracania, czyszczenie, naprawa lub plan "
    "zasilania). Zamknij go, gdy się zakończy.");
} // namespace

Q_DECLARE_METATYPE(Answers)

class TestBusyGates : public QObject
{
    Q_OBJECT

private slots:
    void gates_data();
    void gates();
    void languageRule_data();
    void languageRule();
    void systemChangeRunningSignalsOnlyOnChange();
};

void TestBusyGates::gates_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("externalKind"); // empty: no external work
    QTest::addColumn<Answers>("english");
    QTest::addColumn<Answers>("polish");

    const Answers generalEn{{}, {}, kGeneralWaiting, kGeneralQuitting};
    const Answers generalPl{{}, {}, kOgolneCzekanie, kOgolneZamykanie};
    const auto changeEn = [&](const char *text) { return Answers{{}, QString::fromUtf8(text), kGeneralWaiting, kGeneralQuitting}; };
    const auto changePl = [&](const char *text) { return Answers{{}, QString::fromUtf8(text), kOgolneCzekanie, kOgolneZamykanie}; };

    QTest::newRow("idle") << QStringList() << QString() << Answers{} << Answers{};
    QTest::newRow("only cleaning") << QStringList{"cleanWorking"} << QString() << generalEn << generalPl;
    QTest::newRow("one-click between stages") << QStringList{"quickOptimizing"} << QString() << generalEn << generalPl;
    QTest::newRow("one-click running an optimization")
        << QStringList{"quickOptimizing", "isOptimizing"} << QString() << changeEn("Wait until the one-click optimization finishes.")
        << changePl("Poczekaj, aż zakończy się optymalizacja jednym kliknięciem.");
    QTest::newRow("preflight restore point")
        << QStringList{"optimizationPreflight"} << QString() << changeEn("Wait until Pacefire finishes with the restore point.")
        << changePl("Poczekaj, aż Pacefire skończy pracę z punktem przywracania.");
    QTest::newRow("undo") << QStringList{"undoWorking"} << QString() << changeEn("Wait until Undo finishes.")
                          << changePl("Poczekaj, aż zakończy się cofanie zmian.");
    QTest::newRow("advanced step") << QStringList{"advancedStep"} << QString()
                                   << changeEn("Wait until the advanced optimization finishes.")
                                   << changePl("Poczekaj, aż zakończy się optymalizacja zaawansowana.");
    QTest::newRow("step still finishing")
        << QStringList{"optimizationStep"} << QString() << changeEn("The previous change is still finishing. Try again in a moment.")
        << changePl("Poprzednia zmiana jeszcze się kończy. Spróbuj za chwilę.");
    QTest::newRow("optimization") << QStringList{"isOptimizing", "optimizationStep"} << QString()
                                  << changeEn("Wait until the optimization finishes.")
                                  << changePl("Poczekaj, aż zakończy się optymalizacja.");
    QTest::newRow("Windows tools with cleaning")
        << QStringList{"cleanWorking"} << "windowsTools"
        << Answers{"Wait for the task in the Windows & downloads tab to finish.", {}, "Wait for the change in the Windows tab to finish.",
                   "Pacefire can close once the change in the Windows tab has finished. Wait a moment and try again."}
        << Answers{"Poczekaj, aż zakończy się zadanie w zakładce Windows i pobieranie.", {},
                   "Poczekaj, aż zakończy się zmiana w zakładce Windows.",
                   "Pacefire zamknie się po zakończeniu zmiany w zakładce Windows. Poczekaj chwilę i spróbuj ponownie."};
    QTest::newRow("Disk Cleanup")
        << QStringList() << "diskCleanup"
        << Answers{"Wait until Windows finishes removing “Old Windows files” (Cleaning tab).", {},
                   "Wait until Windows finishes removing “Old Windows files” (Cleaning tab).",
                   "Pacefire can close once Windows has finished removing “Old Windows files” (Cleaning tab). Wait and try again."}
        << Answers{"Poczekaj, aż Windows skończy usuwać „Stare pliki Windows” (zakładka Czyszczenie).", {},
                   "Poczekaj, aż Windows skończy usuwać „Stare pliki Windows” (zakładka Czyszczenie).",
                   "Pacefire zamknie się, gdy Windows skończy usuwać „Stare pliki Windows” (zakładka Czyszczenie). Poczekaj i spróbuj "
                   "ponownie."};
    QTest::newRow("game leftovers")
        << QStringList() << "gameLeftovers"
        << Answers{"Wait until removing game leftovers finishes (Cleaning tab).", {}, "Wait until removing game leftovers finishes (Cleaning tab).",
                   "Pacefire can close once removing game leftovers (Cleaning tab) has finished. Wait a moment and try again."}
        << Answers{"Poczekaj, aż skończy się usuwanie pozostałości po grach (zakładka Czyszczenie).", {},
                   "Poczekaj, aż skończy się usuwanie pozostałości po grach (zakładka Czyszczenie).",
                   "Pacefire zamknie się po zakończeniu usuwania pozostałości po grach (zakładka Czyszczenie). Poczekaj chwilę i "
                   "spróbuj ponownie."};
}

void TestBusyGates::gates()
{
    QFETCH(QStringList, flags);
    QFETCH(QString, externalKind);
    QFETCH(Answers, english);
    QFETCH(Answers, polish);
    TestMachine machine;
    Backend backend;
    for (const QString &name : flags)
        *BackendTestAccess::flag(backend, name) = true;
    if (!externalKind.isEmpty())
        backend.setExternalWork(true, externalKind);

    QSignalSpy posted(&backend, &Backend::notificationReady);
    const auto check = [&](bool refused, const QString &expected) {
        QCOMPARE(refused, !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(posted.count(), 0);
        } else {
            QCOMPARE(posted.count(), 1);
            QCOMPARE(posted.first().at(0).toString(), expected);
            QCOMPARE(posted.first().at(1).toString(), QStringLiteral("warning"));
            QCOMPARE(backend.lastNotification(), expected);
        }
        posted.clear();
    };
    for (const auto &[language, answers] : {std::pair{QStringLiteral("en"), english}, std::pair{QStringLiteral("pl"), polish}}) {
        BackendTestAccess::setLanguage(backend, language);
        check(backend.warnIfExternalWorkRunning(), answers.external);
        check(backend.warnIfSystemChangeRunning(), answers.systemChange);
        check(backend.warnIfSystemBusy(false), answers.busyWaiting);
        check(backend.warnIfSystemBusy(true), answers.busyQuitting);
    }
}

void TestBusyGates::languageRule_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en") << "en" << "Wait until Undo finishes.";
    QTest::newRow("pl") << "pl" << "Poczekaj, aż zakończy się cofanie zmian.";
    QTest::newRow("EN is not English") << "EN" << "Poczekaj, aż zakończy się cofanie zmian.";
    QTest::newRow("empty") << "" << "Poczekaj, aż zakończy się cofanie zmian.";
}

void TestBusyGates::languageRule()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    TestMachine machine;
    Backend backend;
    BackendTestAccess::setLanguage(backend, language);
    *BackendTestAccess::flag(backend, QStringLiteral("undoWorking")) = true;
    // The "notifications" switch is the window's business: the notification is posted anyway.
    backend.setSetting(QStringLiteral("notifications"), false);
    QSignalSpy posted(&backend, &Backend::notificationReady);
    QVERIFY(backend.warnIfSystemChangeRunning());
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first().at(0).toString(), expected);
}

void TestBusyGates::systemChangeRunningSignalsOnlyOnChange()
{
    TestMachine machine;
    Backend backend;
    QSignalSpy changed(&backend, &Backend::systemChangeRunningChanged);
    *BackendTestAccess::flag(backend, QStringLiteral("cleanWorking")) = true;
    *BackendTestAccess::flag(backend, QStringLiteral("repairRunning")) = true;
    emit backend.cleanWorkingChanged();
    emit backend.repairRunningChanged();
    QCOMPARE(changed.count(), 1);
    QVERIFY(backend.systemChangeRunning());
    *BackendTestAccess::flag(backend, QStringLiteral("cleanWorking")) = false;
    emit backend.cleanWorkingChanged();
    QCOMPARE(changed.count(), 1);
    *BackendTestAccess::flag(backend, QStringLiteral("repairRunning")) = false;
    emit backend.repairRunningChanged();
    QCOMPARE(changed.count(), 2);
    QVERIFY(!backend.systemChangeRunning());
}

QTEST_GUILESS_MAIN(TestBusyGates)
#include "tst_busygates.moc"
