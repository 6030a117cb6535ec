#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop cleanly when the desktop session asks the program to terminate (SIGTERM,
// SIGINT, SIGHUP), so that settings, logs and journals are saved as on a normal quit.
class TerminationSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignalWatcher(QObject *parent = nullptr);
    ~TerminationSignalWatcher() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
