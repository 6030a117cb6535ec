#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlIncubationController>
#include <QTimer>

#include <chrono>

class QQmlEngine;
class QQuickItem;

// Builds what the window makes asynchronously (the pages built ahead after start-up, a page built
// on the user's choice) in short slices, one for each turn of the event loop.
//
// Qt Quick's own controller, under a render loop that draws on the GUI thread, builds for two
// thirds of a frame at a time, and a slice came straight after the frame before it: together
// they held the GUI thread for more than a frame, frame after frame, for as long as a large page
// was built. Here a slice is short and its own turn of the loop, so that frames, input and timers
// come between two slices and a frame with the slice next to it stays within a frame's time.
// Once nothing is left to build the pacer stops until something is.
//
// Every layout that another layout holds is polished again once a creation has completed. Qt
// Quick Layouts 6.4 can leave such a layout with the size hints its content had before, and the
// layouts around it unaware of the change, when that content changes while the creation is spread
// over several turns of the loop (a binding answers a service's signal, or the language changes,
// between two slices): no later change reaches it again, and what it holds is drawn over what
// follows it (a card's wrapped description under its chips). Polished, a layout takes its
// content's hints afresh and tells the layout around it. A change of language changes the hints
// of every text at once, and has left a shown layout arranged for the texts before it (a
// section's badge over its longer title): the layouts that show are settled after it too. A
// layout that no other holds is left to its own polish (see settleLayouts in the source).
//
// Whatever is under way is built to its end, at once, before the engine or a window of it goes:
// Qt 6.4 cannot drop a creation half done cleanly. A control of Qt Quick Controls begins to
// build its deferred parts (background, content item) while it is made and ends them at its
// completion; dropped in between, the engine counts that creation as under way for ever (and
// warns about it when it is destroyed), and what the control had begun is never freed.
class IncubationPacer : public QObject, public QQmlIncubationController
{
    Q_OBJECT

public:
    explicit IncubationPacer(std::chrono::milliseconds slice, QObject *parent = nullptr);

    // Becomes the engine's incubation controller and finishes what is under way when the
    // application quits: its event loop has ended, so nothing new starts after that, and the
    // engine and its window go after it.
    void attach(QQmlEngine &engine);

    // Whether a turn is due: something is being built, or what was built is still to settle.
    bool isPacing() const { return m_turn.isActive(); }

    // Builds everything under way to its end now, what its completion starts included, and
    // settles the layouts of what it built. For a window that is let go otherwise (a
    // test's), before it is: once a QML object is queued for deletion, what is built in it finds
    // it gone.
    void finishAll();

public slots:
    // The texts of every part changed at once (the language): the layouts that show are settled
    // on the next turn, once the change has reached them all.
    void settleAfterChange();

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void buildSlice();
    // Polishes again every nested layout of the engine's windows (only those that show while more
    // is being built), once a creation has completed since the last time.
    void settleCompleted();
    // Polishes again the nested layouts that show, once the texts have changed since the last time.
    void settleShown();
    // Polishes the nested layouts of the engine's windows that show; what does not is handed to
    // hidden.
    void settleWindows(QList<QPointer<QQuickItem>> *hidden);
    // Stops the turns once nothing is being built or left to settle.
    void stopWhenIdle();

    std::chrono::milliseconds m_slice;
    QTimer m_turn;
    QQmlEngine *m_engine = nullptr;
    int m_count = 0;
    bool m_completed = false;
    // The texts changed since the layouts that show were last settled.
    bool m_textsChanged = false;
    // What did not show when the last creation completed, left to settle one part a turn.
    QList<QPointer<QQuickItem>> m_hidden;
};
