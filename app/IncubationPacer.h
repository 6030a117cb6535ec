#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

#include <chrono>

// Builds what the window makes asynchronously (the pages built ahead after start-up, a page built
// on the user's choice) in short slices, one for each turn of the event loop.
//
// Qt Quick's own controller, under a render loop that draws on the GUI thread, builds for two
// thirds of a frame at a time, and a slice came straight after the frame before it: together
// they held the GUI thread for more than a frame, frame after frame, for as long as a large page
// was built. Here a slice is short and its own turn of the loop, so that frames, input and timers
// come between two slices and a frame with the slice next to it stays within a frame's time.
// Once nothing is left to build the pacer stops until something is.
class IncubationPacer : public QObject, public QQmlIncubationController
{
    Q_OBJECT

public:
    explicit IncubationPacer(std::chrono::milliseconds slice, QObject *parent = nullptr);

    // Whether a slice is due: something is being built.
    bool isPacing() const { return m_turn.isActive(); }

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void buildSlice();

    std::chrono::milliseconds m_slice;
    QTimer m_turn;
};
