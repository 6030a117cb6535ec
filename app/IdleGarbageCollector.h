#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QQuickWindow;

// Runs the QML engine's garbage collection once the user has paused and the window owes no
// frame, so that it holds no frame the user is waiting on.
//
// Qt 6.4 collects the JavaScript heap in one piece on the GUI thread, and a window that keeps its
// pages built holds a large heap: a full collection takes tens of milliseconds. The engine starts
// one whenever an allocation finds the heap full, which is mostly in the middle of the action
// that allocates (a filter that rebuilds a list, a page shown for the first time). Collecting
// once the window has had no input for a while leaves the next action a heap with room, where a
// pause goes unseen. But a window in view whose decorations loop draws a frame every few dozen
// milliseconds: a collection there holds those frames, and the input that comes meanwhile. So
// after the pause the collection also waits until the window has drawn nothing for a while: it
// went inactive (the loops stop), was hidden or minimised, or nothing on it moves. The memory
// that the collection and the deletions after it free is tidied in the same pause
// (platform::ProcessHeap::settle), which the allocator otherwise does in the first large request
// after them: a select-all after a pause spent 10 to 20 ms in it. Only input (and what the owner
// reports through noteActivity) arms it: a window left alone collects once after its last
// activity and then never again.
class IdleGarbageCollector : public QObject
{
    Q_OBJECT

public:
    // collect runs the collection; quiet is how long the window must go without input first, and
    // still how long it must go without drawing a frame (longer than the gap between two frames
    // of any animation it runs).
    IdleGarbageCollector(QQuickWindow *window, std::function<void()> collect, std::chrono::milliseconds quiet,
                         std::chrono::milliseconds still);

    // How many collections have run, for tests and benchmarks.
    int collections() const { return m_collections; }
    // A collection is waited for, or one made is not yet done with (see collected()).
    bool pending() const { return m_pending || m_settling; }
    // The pause after the input has come, and the collection waits for the window to stop
    // drawing: no collection comes while it goes on drawing as it does.
    bool waitingForStill() const { return m_pending && m_awaitingStill; }

public slots:
    // Activity the window's input does not show (pages built ahead after start-up): the
    // collection waits for the quiet after it.
    void noteActivity();

signals:
    // A collection is done with: the objects it let go are deleted (on the event loop's turn
    // after it) and the program's heap is tidied after them, all still in the pause.
    void collected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onQuiet();
    void onStill();
    void collectNow();
    void afterCollection();

    QQuickWindow *m_window;
    std::function<void()> m_collect;
    QTimer m_quiet;
    // Runs from each frame the window draws for the stillness asked for: while it runs, the
    // window is drawing.
    QTimer m_drawing;
    bool m_pending = false;
    bool m_awaitingStill = false;
    bool m_settling = false;
    int m_collections = 0;
};
