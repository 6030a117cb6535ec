#pragma once

#include <QString>

#include <functional>

class QWindow;

// Makes sure one instance of the program runs per user and lets a second start hand over to
// the first one.
class SingleInstanceGuard
{
public:
    enum Outcome { FirstInstance, AlreadyRunning, CheckFailed };

    explicit SingleInstanceGuard(const QString &applicationName);
    ~SingleInstanceGuard();

    Outcome outcome() const { return m_outcome; }
    // Called on the main window once it exists: a later start asks it to come forward.
    void armActivation(QWindow *window, std::function<void()> activate);

private:
    Outcome m_outcome = FirstInstance;
};
