#include "app/IncubationPacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQmlListReference>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

// What is built asynchronously is built in slices, with the event loop's other work between two
// of them, and to the end; with nothing left to build the pacer stops.
class TestIncubationPacer : public QObject
{
    Q_OBJECT

private slots:
    void buildsInSlicesWithTheLoopBetween();
    void stopsWhenNothingIsLeftAndStartsAgain();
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

QTEST_GUILESS_MAIN(TestIncubationPacer)
#include "tst_incubationpacer.moc"
