#include "app/IdleGarbageCollector.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

// The collection waits for a pause in the window's input and comes once per pause; a window that
// gets no input never collects. Each wait is for a collection: where one must not come, a second
// collector armed at the same moment with the same quiet period says when it would have.
class TestIdleGarbageCollector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyActivityArmsIt();
    void oneCollectionPerPause();
    void inputPostponesIt();
    void aHeldButtonIsNoPause();
    void collectsTheEnginesGarbage();

private:
    static constexpr auto kQuiet = 150ms;
    IdleGarbageCollector *make(int *count);

    std::unique_ptr<QQuickWindow> m_window;
};

void TestIdleGarbageCollector::init()
{
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(200, 200);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestIdleGarbageCollector::cleanup()
{
    // A test that failed with the button down leaves it down for the next one.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(40, 40));
    m_window.reset();
}

IdleGarbageCollector *TestIdleGarbageCollector::make(int *count)
{
    return new IdleGarbageCollector(m_window.get(), [count] { ++*count; }, kQuiet);
}

void TestIdleGarbageCollector::onlyActivityArmsIt()
{
    int idle = 0;
    int control = 0;
    IdleGarbageCollector *left = make(&idle);
    IdleGarbageCollector *armed = make(&control);
    // The control hears no input either: only its owner's word arms it.
    m_window->removeEventFilter(armed);
    armed->noteActivity();
    QTRY_COMPARE(control, 1);
    QCOMPARE(idle, 0);
    QVERIFY(!left->pending());
}

void TestIdleGarbageCollector::oneCollectionPerPause()
{
    int count = 0;
    IdleGarbageCollector *collector = make(&count);
    QSignalSpy collected(collector, &IdleGarbageCollector::collected);
    QTest::mouseMove(m_window.get(), QPoint(50, 50));
    QVERIFY(collector->pending());
    QVERIFY(collected.wait());
    QCOMPARE(count, 1);
    // Left alone after it, the window does not collect again, however long it rests: a second
    // pause, after input to another collector only, shows the time for one has passed.
    int control = 0;
    IdleGarbageCollector *other = make(&control);
    m_window->removeEventFilter(collector);
    QTest::keyClick(m_window.get(), Qt::Key_A);
    QTRY_COMPARE(control, 1);
    QTRY_VERIFY(!other->pending());
    QCOMPARE(count, 1);
    QCOMPARE(collector->collections(), 1);
}

void TestIdleGarbageCollector::inputPostponesIt()
{
    int count = 0;
    IdleGarbageCollector *collector = make(&count);
    // Input keeps coming every 20 ms for three quiet periods; the collection comes a whole quiet
    // period after the last of it, however late a loaded machine delivers the moves.
    QElapsedTimer during;
    during.start();
    QElapsedTimer sinceInput;
    int collectedBeforeInputEnded = 0;
    QTimer mover;
    mover.setInterval(20);
    connect(&mover, &QTimer::timeout, this, [&] {
        collectedBeforeInputEnded += count;
        if (during.elapsed() >= 3 * kQuiet.count()) {
            mover.stop();
            return;
        }
        QTest::mouseMove(m_window.get(), QPoint(10 + int(during.elapsed() % 150), 60));
        sinceInput.start();
    });
    qint64 quietBeforeIt = -1;
    connect(collector, &IdleGarbageCollector::collected, this, [&] { quietBeforeIt = sinceInput.elapsed(); });
    mover.start();
    QTRY_VERIFY(!mover.isActive());
    QTRY_COMPARE(count, 1);
    QCOMPARE(collectedBeforeInputEnded, 0);
    QCOMPARE(collector->collections(), 1);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(quietBeforeIt >= kQuiet.count() * 95 / 100, qPrintable(QString::number(quietBeforeIt)));
}

void TestIdleGarbageCollector::aHeldButtonIsNoPause()
{
    int count = 0;
    IdleGarbageCollector *collector = make(&count);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(40, 40));
    // Twice the quiet period after the press, the collector has looked at least once.
    QTimer control;
    control.setSingleShot(true);
    control.start(2 * kQuiet);
    QTRY_VERIFY(!control.isActive());
    QCOMPARE(count, 0);
    QVERIFY(collector->pending());
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(40, 40));
    QTRY_COMPARE(count, 1);
}

void TestIdleGarbageCollector::collectsTheEnginesGarbage()
{
    QQmlEngine engine;
    // An object only the script's heap holds: a collection deletes it.
    QPointer<QObject> garbage = new QObject;
    QJSEngine::setObjectOwnership(garbage, QJSEngine::JavaScriptOwnership);
    engine.newQObject(garbage);
    auto *collector = new IdleGarbageCollector(m_window.get(), [&engine] { engine.collectGarbage(); }, kQuiet);
    // The engine deletes what it collected on the event loop's next turn; the collection is told
    // done, and waited for no more, only once it has.
    bool deletedWhenTold = false;
    bool pendingWhenTold = true;
    connect(collector, &IdleGarbageCollector::collected, this, [&] {
        deletedWhenTold = garbage.isNull();
        pendingWhenTold = collector->pending();
    });
    collector->noteActivity();
    QTRY_COMPARE(collector->collections(), 1);
    QVERIFY(deletedWhenTold);
    QVERIFY(!pendingWhenTold);
}

QTEST_MAIN(TestIdleGarbageCollector)
#include "tst_idlegarbagecollector.moc"
