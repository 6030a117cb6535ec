#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QQuickWindow;

// Runs the QML engine's garbage collection once the user has paused, so that it does not land
// inside a frame the user is waiting on.
//
// Qt 6.4 collects the JavaScript heap in one piece on the GUI thread, and a window that keeps its
// pages built holds a large heap: a full collection takes tens of milliseconds. The engine starts
// one whenever an allocation finds the heap full, which is mostly in the middle of the action
// that allocates (a filter that rebuilds a list, a page shown for the first time). Collecting
// once the window has had no input for a while leaves the next action a heap with room, where a
// pause goes unseen. The memory that the collection and the deletions after it free is tidied in
// the same pause (platform::ProcessHeap::settle), which the allocator otherwise does in the first
// large request after them: a select-all after a pause spent 10 to 20 ms in it. Only input (and
// what the owner reports through noteActivity) arms it: a window left alone collects once after
// its last activity and then never again.
class IdleGarbageCollector : public QObject
{
    Q_OBJECT

public:
    // collect runs the collection; quiet is how long the window must go without input first.
    IdleGarbageCollector(QQuickWindow *window, std::function<void()> collect, std::chrono::milliseconds quiet);

    // How many collections have run, for tests and benchmarks.
    int collections() const { return m_collections; }
    // A collection is waited for, or one made is not yet done with (see collected()).
    bool pending() const { return m_pending || m_settling; }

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
    void afterCollection();

    QQuickWindow *m_window;
    std::function<void()> m_collect;
    QTimer m_quiet;
    bool m_pending = false;
    bool m_settling = false;
    int m_collections = 0;
};
