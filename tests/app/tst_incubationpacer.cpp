#include "app/IncubationPacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQmlListReference>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QTimer>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

// What is built asynchronously is built in slices, with the event loop's other work between two
// of them, and to the end; with nothing left to build the pacer stops. What is under way when
// the application quits, or when a window is let go, is finished first: a creation of Qt Quick
// Controls dropped half done stays counted as under way (the engine warns about it as it goes)
// and what the controls had begun leaks.
class TestIncubationPacer : public QObject
{
    Q_OBJECT

private slots:
    void buildsInSlicesWithTheLoopBetween();
    void stopsWhenNothingIsLeftAndStartsAgain();
    void finishesWhatIsUnderWayAtOnce();
    void finishesWhatIsUnderWayWhenTheApplicationQuits();
    void settlesTheLayoutsAfterAChangeOfTexts();
    void settlingIsNoRoundOfAPolishLoop();
};

namespace {

// Forty objects that take a millisecond each to make: far more than one slice.
const QByteArray kSlowList = R"(
    import QtQml
    QtObject {
        property list<QtObject> parts: [
            )" + QByteArray("QtObject { property int made: { const t = Date.now(); while (Date.now() - t < 1) {} return 1 } },\n")
                                        .repeated(39)
    + R"(QtObject { property int made: 1 }
        ]
    }
)";

constexpr int kButtons = 200;

// A window whose loader builds two hundred buttons in the background, far more than a slice; `counts` (in the root context)
// counts the ones completed.
const QByteArray kWindowOfControls = R"(
    import QtQuick
    import QtQuick.Controls.Basic
    Window {
        property alias slot: slot
        Loader {
            id: slot
            asynchronous: true
            sourceComponent: Column {
                )" + QByteArray("Button { text: \"b\"; Component.onCompleted: ++counts.completed }\n").repeated(kButtons)
    + R"(}
        }
    }
)";

// The window, with its loader begun: the first slice has made some of the buttons, not all.
QQuickWindow *windowBuilding(QQmlEngine &engine, IncubationPacer &pacer, QQmlPropertyMap &counts)
{
    counts.insert(QStringLiteral("completed"), 0);
    engine.rootContext()->setContextProperty(QStringLiteral("counts"), &counts);
    QQmlComponent component(&engine);
    component.setData(kWindowOfControls, QUrl(QStringLiteral("qrc:/window.qml")));
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window) {
        qWarning() << component.errorString();
        return nullptr;
    }
    pacer.incubateFor(1);
    return window;
}

constexpr int kLoading = 2; // Loader.Loading
constexpr int kReady = 1;   // Loader.Ready

std::unique_ptr<QQmlIncubator> startBuilding(QQmlComponent &component)
{
    auto incubator = std::make_unique<QQmlIncubator>(QQmlIncubator::Asynchronous);
    component.create(*incubator);
    return incubator;
}

} // namespace

void TestIncubationPacer::buildsInSlicesWithTheLoopBetween()
{
    IncubationPacer pacer(4ms);
    QQmlEngine engine;
    engine.setIncubationController(&pacer);
    QQmlComponent component(&engine);
    component.setData(kSlowList, QUrl(QStringLiteral("qrc:/slow.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));

    // A zero timer stands for what the loop has to do meanwhile: frames, input.
    int turns = 0;
    QTimer other;
    other.setInterval(0);
    connect(&other, &QTimer::timeout, [&turns] { ++turns; });
    other.start();

    const auto incubator = startBuilding(component);
    QVERIFY(pacer.isPacing());
    QTRY_VERIFY2(incubator->isReady(), qPrintable(QStringLiteral("status %1").arg(int(incubator->status()))));
    std::unique_ptr<QObject> built(incubator->object());
    QCOMPARE(QQmlListReference(built.get(), "parts").count(), 40);
    // Forty milliseconds of making in slices of four: the loop turned between them.
    QVERIFY2(turns >= 5, qPrintable(QString::number(turns)));
}

void TestIncubationPacer::stopsWhenNothingIsLeftAndStartsAgain()
{
    IncubationPacer pacer(4ms);
    QQmlEngine engine;
    engine.setIncubationController(&pacer);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { property int made: 1 }", QUrl(QStringLiteral("qrc:/small.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QVERIFY(!pacer.isPacing());

    for (int round = 0; round < 2; ++round) {
        const auto incubator = startBuilding(component);
        QVERIFY(pacer.isPacing());
        QTRY_VERIFY(incubator->isReady());
        delete incubator->object();
        // No timer left running on an idle window.
        QVERIFY(!pacer.isPacing());
    }
}

void TestIncubationPacer::finishesWhatIsUnderWayAtOnce()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("being created")));
    QQmlPropertyMap counts;
    IncubationPacer pacer(4ms);
    QQmlEngine engine;
    pacer.attach(engine);
    std::unique_ptr<QQuickWindow> window(windowBuilding(engine, pacer, counts));
    QVERIFY(window);
    QObject *slot = window->property("slot").value<QObject *>();
    QCOMPARE(slot->property("status").toInt(), kLoading);
    QVERIFY(counts.value(QStringLiteral("completed")).toInt() < kButtons);

    pacer.finishAll();
    QCOMPARE(slot->property("status").toInt(), kReady);
    QCOMPARE(counts.value(QStringLiteral("completed")).toInt(), kButtons);
    QVERIFY(!pacer.isPacing());
}

void TestIncubationPacer::finishesWhatIsUnderWayWhenTheApplicationQuits()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("being created")));
    QQmlPropertyMap counts;
    IncubationPacer pacer(4ms);
    QQmlEngine engine;
    int completedAtQuit = -1;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { completedAtQuit = counts.value(QStringLiteral("completed")).toInt(); });
    pacer.attach(engine);
    std::unique_ptr<QQuickWindow> window(windowBuilding(engine, pacer, counts));
    QVERIFY(window);

    // The quit comes on the loop's first turn, after one slice more; the event loop ends, and
    // the build with it, before the window and the engine go.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY2(completedAtQuit < kButtons, qPrintable(QString::number(completedAtQuit)));
    QCOMPARE(counts.value(QStringLiteral("completed")).toInt(), kButtons);
    QCOMPARE(window->property("slot").value<QObject *>()->property("status").toInt(), kReady);
}

void TestIncubationPacer::settlesTheLayoutsAfterAChangeOfTexts()
{
    IncubationPacer pacer(4ms);
    QQmlEngine engine;
    pacer.attach(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Layouts
        Window {
            width: 200; height: 100
            property alias badge: badge
            ColumnLayout {
                width: parent.width
                RowLayout {
                    spacing: 8
                    Text { text: "MONITORING NA ŻYWO" }
                    Rectangle { id: badge; implicitWidth: 20; implicitHeight: 20 }
                }
            }
        }
    )", QUrl(QStringLiteral("qrc:/settle.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *badge = window->property("badge").value<QQuickItem *>();
    QTRY_VERIFY(badge->x() > 8);
    const qreal placed = badge->x();
    QVERIFY(!pacer.isPacing());

    // A layout left arranged for the texts before the change, as Qt Quick Layouts 6.4 can leave
    // one: nothing in the layouts themselves arranges it again.
    badge->setX(0);
    QTest::qWait(0);
    QCOMPARE(badge->x(), 0.0);

    pacer.settleAfterChange();
    QVERIFY(pacer.isPacing());
    QTRY_COMPARE(badge->x(), placed);
    QTRY_VERIFY(!pacer.isPacing());
}

// The layouts settled after each creation are no rounds of a polish loop for the layout that no
// other holds: the page's column takes the cards of its list as they come and stays arranged.
void TestIncubationPacer::settlingIsNoRoundOfAPolishLoop()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Polish loop")));
    IncubationPacer pacer(4ms);
    QQmlEngine engine;
    pacer.attach(engine);
    QQmlComponent window(&engine);
    window.setData(R"(
        import QtQuick
        import QtQuick.Layouts
        Window {
            width: 300; height: 400
            property alias page: page
            ColumnLayout { id: page; width: parent.width }
        }
    )", QUrl(QStringLiteral("qrc:/page.qml")));
    std::unique_ptr<QQuickWindow> shown(qobject_cast<QQuickWindow *>(window.create()));
    QVERIFY2(shown, qPrintable(window.errorString()));
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    auto *page = shown->property("page").value<QQuickItem *>();

    // A card of a long list, born at width 0, is taller there than at the width the page gives
    // it (its badges stand under its name); the cards complete one after another, several of
    // them before the window's next frame, as on a busy machine.
    QQmlComponent card(&engine);
    card.setData("import QtQuick\nimport QtQuick.Layouts\n"
                 "Item { Layout.fillWidth: true; Layout.preferredHeight: width > 100 ? 20 : 60 }",
                 QUrl(QStringLiteral("qrc:/card.qml")));
    QVERIFY2(card.isReady(), qPrintable(card.errorString()));
    // An incubator's object belongs to the one who asked for it; the cards go before the window.
    std::vector<std::unique_ptr<QObject>> cards;
    for (int i = 0; i < 5; ++i) {
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        incubator.setInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(page)}});
        card.create(incubator);
        pacer.finishAll();
        QVERIFY(incubator.isReady());
        cards.emplace_back(incubator.object());
    }
    QTRY_VERIFY(!QQuickTest::qIsPolishScheduled(shown.get()));
    QCOMPARE(page->implicitHeight(), 5 * 20 + 4 * 5.0);
}

QTEST_MAIN(TestIncubationPacer)
#include "tst_incubationpacer.moc"
