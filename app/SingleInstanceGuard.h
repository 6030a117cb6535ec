#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QWindow;

// Lets one instance of the program run per user and lets a second start hand over to the first.
//
// The instance mutex is a lock file and the activation event a local socket, both in a folder
// only the user can reach (the user's runtime folder), named after the application, the
// simulated Windows user's security identifier and the simulated machine: two users, or two
// machines, never meet; two starts of one user on one machine always do.
class SingleInstanceGuard
{
public:
    enum State { FirstInstance = 0, AlreadyRunning = 1, CheckFailed = 2 };

    // Does the whole check; the outcome is read from state(). sessionFolder holds the objects
    // (see defaultSessionFolder()).
    SingleInstanceGuard(const QString &appName, const QString &sessionFolder);
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    State state() const { return m_state; }

    // Called by the first instance once its main window exists: from then on each later start
    // runs action on the GUI thread, also for a start that came before arming. The window is
    // the one action brings forward; the desktop grants it the focus, so nothing marks it here.
    void armActivation(QWindow *window, std::function<void()> action);

    // The user's runtime folder (XDG_RUNTIME_DIR), else a folder of this user below the
    // temporary folder. Read it before the environment is pointed at a simulated machine,
    // whose temporary folder belongs to that machine and may lie in the home.
    static QString defaultSessionFolder();

private:
    bool becomeFirstInstance(const QString &serverPath);
    void onActivationRequested();

    State m_state = CheckFailed;
    std::unique_ptr<QLockFile> m_mutex;
    std::unique_ptr<QLocalServer> m_event;
    std::function<void()> m_action;
    bool m_armed = false;
    bool m_pendingActivation = false;
};
