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

// The collection waits for a pause in the window's input and comes once per pause, once the window
// has stopped drawing; a window that gets no input never collects. Each wait is for a collection
// or a state: where one must not come, a second collector armed at the same moment with the same
// quiet period, or a timer, says when it would have.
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
    void notWhileTheWindowDraws_data();
    void notWhileTheWindowDraws();

private:
    static constexpr auto kQuiet = 150ms;
    static constexpr auto kStill = 100ms;
    IdleGarbageCollector *make(int *count);

    std::unique_ptr<QQuickWindow> m_window;
};

namespace {

// The earliest a coarse timer of this interval fires, as a clock started with it reads in whole
// milliseconds: Qt moves its time-out by up to 5 % of the interval, from a time-out it counts in
// whole milliseconds (the start's fraction of one dropped). A stillness of 100 ms was read as 94.
qint64 earliestCoarseTimeout(std::chrono::milliseconds interval)
{
    return interval.count() - interval.count() / 20 - 1;
}

} // namespace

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
    return new IdleGarbageCollector(m_window.get(), [count] { ++*count; }, kQuiet, kStill);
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
    QVERIFY2(quietBeforeIt >= earliestCoarseTimeout(kQuiet), qPrintable(QString::number(quietBeforeIt)));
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
    auto *collector = new IdleGarbageCollector(m_window.get(), [&engine] { engine.collectGarbage(); }, kQuiet, kStill);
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

namespace {

// A loop the window draws while it runs, as its decorations step: a frame every 20 ms, only while
// the window is the active one when so asked (the decorations stop when another window is).
class DrawingLoop : public QObject
{
public:
    DrawingLoop(QQuickWindow *window, bool whileActive)
        : m_window(window)
        , m_whileActive(whileActive)
    {
        m_step.setInterval(20);
        connect(&m_step, &QTimer::timeout, this, [this] {
            if (!m_whileActive || m_window->isActive())
                m_window->update();
        });
        // Heard as the collector hears it: a queued delivery started the clock later than the
        // collector's on a busy machine, and the stillness read short of what the collector waited.
        connect(window, &QQuickWindow::frameSwapped, this, [this] { m_sinceFrame.start(); });
        m_step.start();
    }
    void stop() { m_step.stop(); }
    // How long ago the window drew its last frame, as the GUI thread heard of it.
    qint64 sinceFrame() const { return m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : -1; }

private:
    QQuickWindow *m_window;
    bool m_whileActive;
    QTimer m_step;
    QElapsedTimer m_sinceFrame;
};

enum class Turn { AnotherWindowActive, Hidden, LoopStopped };

} // namespace

Q_DECLARE_METATYPE(Turn)

void TestIdleGarbageCollector::notWhileTheWindowDraws_data()
{
    QTest::addColumn<Turn>("turn");
    QTest::newRow("another window made active") << Turn::AnotherWindowActive;
    QTest::newRow("the window hidden") << Turn::Hidden;
    QTest::newRow("the loop stopped, the window in view") << Turn::LoopStopped;
}

// A window that draws frame after frame owes the next one: the pause after input finds it drawing
// and the collection waits, however long the pause lasts, until the window stops drawing: another
// window made the active one (its loops stop), the window hidden (its loops may go on, nothing is
// drawn), or nothing in motion any more. It comes a whole stillness after the last frame.
void TestIdleGarbageCollector::notWhileTheWindowDraws()
{
    QFETCH(Turn, turn);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    DrawingLoop loop(m_window.get(), true);
    QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
    QVERIFY(frames.wait());
    int count = 0;
    IdleGarbageCollector *collector = make(&count);
    QTest::keyClick(m_window.get(), Qt::Key_Shift);
    QTRY_VERIFY(collector->waitingForStill());
    // The pause has come: three more quiet periods of frames, and no collection in them.
    QTimer control;
    control.setSingleShot(true);
    control.start(3 * kQuiet);
    const qsizetype framesBefore = frames.count();
    QTRY_VERIFY(!control.isActive());
    QVERIFY2(frames.count() > framesBefore, "the window stopped drawing");
    QCOMPARE(count, 0);
    QVERIFY(collector->pending());

    qint64 stillBeforeIt = -1;
    connect(collector, &IdleGarbageCollector::collected, this, [&] { stillBeforeIt = loop.sinceFrame(); });
    QWindow other;
    switch (turn) {
    case Turn::AnotherWindowActive:
        other.resize(50, 50);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        break;
    case Turn::Hidden:
        m_window->hide();
        break;
    case Turn::LoopStopped:
        loop.stop();
        break;
    }
    QTRY_COMPARE(count, 1);
    QTRY_VERIFY(!collector->pending());
    QCOMPARE(collector->collections(), 1);
    QVERIFY2(stillBeforeIt >= earliestCoarseTimeout(kStill), qPrintable(QString::number(stillBeforeIt)));
}

QTEST_MAIN(TestIdleGarbageCollector)
#include "tst_idlegarbagecollector.moc"
