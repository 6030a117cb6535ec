#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWindow;

// Lets one instance of the program run per user and lets a second start hand over to the first.
//
// The instance mutex is a lock file and the activation event a local socket, both in a folder
// only the user can reach (the user's runtime folder), named after the application, the
// simulated Windows user's security identifier and the simulated machine: two users, or two
// machines, never meet; two starts of one user on one machine always do, elevated or not.
class SingleInstanceGuard
{
public:
    // StillClosing: the first instance is closing (its window is gone, it may wait minutes for a
    // script that changes the system) and did not end within a short wait; it was not asked to
    // come forward, since it no longer can.
    enum State { FirstInstance = 0, AlreadyRunning = 1, CheckFailed = 2, StillClosing = 3 };
    // Why the check could not be made.
    enum class Failure {
        None,
        // The Windows user's security identifier cannot be read.
        NoUserIdentity,
        // The folder of the objects is missing and cannot be made, or is not the user's alone.
        FolderUnusable,
        // Another instance holds the instance mutex but its activation event does not answer.
        NoAnswer,
        // The activation event cannot be made (failureDetail() has the system's words).
        EventFailed,
    };

    // Does the whole check; the outcome is read from state(). sessionFolder holds the objects
    // (see defaultSessionFolder()).
    SingleInstanceGuard(const QString &appName, const QString &sessionFolder);
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    // The folder concerned, or the system's message, for the failure.
    QString failureDetail() const { return m_failureDetail; }

    // Called by the first instance once its main window exists: from then on each later start
    // runs action on the GUI thread, also for a start that came before arming. The window is
    // the one action brings forward; the desktop grants it the focus, so nothing marks it here.
    void armActivation(QWindow *window, std::function<void()> action);
    // Called by the first instance when its event loop has ended: from then on it answers no
    // activation, and a later start that finds it closing waits a moment for it to end, then
    // becomes the first instance or reports StillClosing.
    void markClosing();
    // How many requests of later starts this first instance has read, before arming or after.
    int activationRequests() const { return m_activationRequests; }

    // The user's runtime folder (XDG_RUNTIME_DIR), else a folder of this user below /tmp. Never
    // the temporary folder of the environment: the simulated machine points TMPDIR into its own
    // Temp folder for the processes it starts (the elevated restart among them), and an instance
    // must find the others wherever it was started from.
    static QString defaultSessionFolder();
    // Where the objects of a session folder live: the folder itself, or, when its path is too
    // long for a local socket's address, a short folder of the user's below /tmp, where their
    // names tell the session folders apart. Nothing of an instance stays there once it has ended.
    static QString objectFolder(const QString &sessionFolder);

private:
    bool becomeFirstInstance(const QString &serverPath);
    bool firstInstanceClosing() const;
    void admitPeer(QLocalSocket *socket);
    void readRequest(QLocalSocket *socket);
    // The peer's time is up, or its place is wanted: it is heard if its line has come, else dropped.
    void expirePeer(QLocalSocket *socket);
    void dropPeer(QLocalSocket *socket);
    void closeEvent();
    void onActivationRequested();
    void fail(Failure failure, const QString &detail = QString());

    State m_state = CheckFailed;
    Failure m_failure = Failure::None;
    QString m_failureDetail;
    // Exists while the instance that holds the mutex is closing.
    QString m_closingMark;
    bool m_markedClosing = false;
    std::unique_ptr<QLockFile> m_mutex;
    std::unique_ptr<QLocalServer> m_event;
    // Peers of the event that have not sent their request yet, the oldest first.
    QList<QLocalSocket *> m_waitingPeers;
    std::function<void()> m_action;
    bool m_armed = false;
    bool m_pendingActivation = false;
    int m_activationRequests = 0;
};
