#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the event loop cleanly when the desktop session asks the program to terminate (SIGTERM,
// SIGINT, SIGHUP), so that settings, logs and journals are saved as on a normal quit. Made first
// thing at start-up: a request that comes before the event loop runs is remembered, and the
// start-up ends at its next step (or quits as soon as the loop runs).
class TerminationSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignalWatcher(QObject *parent = nullptr);
    ~TerminationSignalWatcher() override;

    // Whether termination was asked for; true from the moment the signal arrived.
    static bool requested();
    // How the main event loop is ended once the program runs: the program's own quit, which may
    // let work on its way finish first. Empty (the default) quits the loop at once.
    void setQuit(std::function<void()> quit);

signals:
    // Termination was asked for and an event loop runs: the main one is quit (setQuit), while a
    // loop of its own (a message box before the main loop runs) has to be ended by its owner.
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
    std::function<void()> m_quit;
};
