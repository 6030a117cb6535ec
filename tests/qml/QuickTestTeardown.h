#pragma once

#include <QObject>

class IncubationPacer;

// How a Qt Quick test lets go of a window (or any object) it made, under the root-context name
// "teardown": release(window) instead of window.destroy(). What is still being built is
// finished, then the object is deleted at once, from the test's own code, where nothing of the
// object runs. Left to a later turn of the event loop, as destroy() leaves it, the window goes
// on building (its warm-up starts the next page, its dialog layer is built after the splash's
// time), what it builds reads the window as gone (null: Qt 6.4's compiled bindings crash on some
// of those reads), and what it has not finished when it is deleted is dropped half done, which
// leaves the engine counting that creation as under way for ever.
class QuickTestTeardown : public QObject
{
    Q_OBJECT

public:
    QuickTestTeardown(IncubationPacer &incubation, QObject *parent);

    Q_INVOKABLE void release(QObject *object);

private:
    IncubationPacer &m_incubation;
};
