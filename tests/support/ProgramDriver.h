#pragma once

#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QObject>
#include <QPointF>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Backend;
class OpacityWatch;
class QQuickItem;
class QQuickWindow;

namespace platform::sim {
class SimMachine;
}

// Drives the real program's window from inside its own process, as a user would. Create it from
// the start-up function of a test that runs qMain in-process (see drive()): its steps then run
// in order on the program's event loop, each polled every 50 ms until it reports
// done or its time limit (a generous one: a loaded machine is slow, a passing step ends early)
// passes; after the last step, or the first that times out, the driver
// asks the program to quit as the desktop session does (SIGTERM). Once the window exists, a step
// is first polled only after the window has shown a frame since the step before it ended, so
// what that step changed is laid out before the next one clicks. QML warnings are collected from
// the start. With PACEFIRE_SCREENSHOT_DIR set, shoot() saves screenshots there; wherever a drive
// shoots, the layout inspector looks at the window in both languages and both themes, and each
// finding that the allow-list does not name fails the drive. Every frame, an item drawn at
// opacity 1 straight after a frame a hair below it fails the drive too (see OpacityWatch).
class ProgramDriver : public QObject
{
public:
    ProgramDriver();
    ~ProgramDriver() override;

    void addStep(const QString &what, std::function<bool()> done, int timeoutMs = kPatienceMs);
    // What every drive begins with: the main window appears, the splash leaves, the window
    // becomes the active one.
    void addStartupSteps();
    // Its two halves, for a drive that looks at the splash in between: the window appears; the
    // splash leaves and the window becomes active.
    void addWindowStep();
    void addSplashGoneSteps();

    // The simulated machine the program runs on.
    static platform::sim::SimMachine &machine();
    // Makes the running program and the Windows programs it starts elevated, as after a restart
    // as administrator.
    static void elevateSession();
    // Whether the object is there and visible.
    static bool shown(QObject *object);
    // The object's text; empty without an object.
    static QString textOf(QObject *object);
    // Whether an item below root holds the text (or, with TextMatch::Part, a text containing it);
    // showsText() counts only what is visible. A page kept off screen holds its texts and shows
    // them when the user goes there.
    enum class TextMatch { Whole, Part };
    static bool holdsText(QQuickItem *root, const QString &text, TextMatch match = TextMatch::Whole, bool shownOnly = false);
    static bool showsText(QQuickItem *root, const QString &text, TextMatch match = TextMatch::Whole);

    // Says what the step still waits for; a time-out reports the last poll's reason. Returns
    // false, so a step can `return d.driver.waitingFor(...)`.
    bool waitingFor(const QString &what);
    // For a step that walks through many states (a page scrolled a screenful at a time, Tab
    // pressed round a page): it has reached the next one, and its patience starts again for the
    // state it waits for now. A walk is judged by how long each state takes, not by its length.
    void progressed();

    // True on a step's first poll only: the place for the action whose effect the step waits for.
    bool firstPoll();

    QQuickWindow *window() const { return m_window; }
    // The service the window shows, as the window's context holds it.
    Backend *backend() const;
    // Another object the window's context holds by that name ("windowsTools"); null before the
    // window exists.
    QObject *contextObject(const char *name) const;
    template<typename T>
    T *contextObject(const char *name) const
    {
        return qobject_cast<T *>(contextObject(name));
    }
    QObject *part(const QString &name) const;
    QQuickItem *item(const QString &name) const;
    // Whether a toast the window shows says the text.
    bool toastShows(const QString &text) const;
    // Scrolls the page's scroll view (by object name) so that the target stands `above` px below
    // its top, within the content's bounds; to the top without a target; nothing for a target
    // outside that view's content, or without a name.
    void scrollIntoView(const QString &scrollName, QQuickItem *target, qreal above = 160) const;
    // Clicks the item at its centre once a user could: it is there, visible and enabled, brought
    // into the named scroll view (none when the name is empty), steady and with its centre inside
    // the window. False until then, so that a step polls again.
    bool clickWhenSteady(QQuickItem *target, const QString &scrollName = QString(), qreal above = 160);
    // Items by name below an item, through the item tree: it also holds what views and
    // repeaters create, which have no object parent there.
    static QQuickItem *findItem(QQuickItem *root, const QString &name);
    static QList<QQuickItem *> findItems(QQuickItem *root, const QString &name);
    // True once every Loader above the item has finished building what it holds. The shell
    // builds its pages asynchronously and puts a page in the window, under its loading cover,
    // before the page is complete; an item there does not answer clicks yet.
    static bool built(QQuickItem *item);
    // True once nothing the window still has to do can move the item (no loader above it
    // building, no layout of the window to be arranged, no transition moving it or an item above
    // it, no view it lies in scrolling) and it stood in the same place at the look before: its
    // layout has settled and a click lands where it is drawn.
    bool steady(QQuickItem *item);
    // What the window still has to do that may move the item; empty once nothing.
    QString pendingFor(QQuickItem *item) const;
    // What the window still has to do before what it shows stays (a layout to be arranged, a
    // size asked of the display still to reach its content, a loader it shows building); empty
    // once nothing.
    QString pendingInWindow() const;
    // Asks for the window's width as a user's drag makes it, and says whether its content has
    // taken it: the size is asked of the display, and under X the content follows only once the
    // display has answered, after frames of the old size. False until then, so a step polls again.
    bool widthTaken(int width);
    // Presses Tab, once a poll, as a user who has only the keyboard, until the focus has been on
    // each of the items (by name, below root) in this order, the first within `presses` presses
    // and each other at the press after the one before; else it fails the drive, saying where the
    // focus went. True once done; a step calls it at every poll.
    bool tabbedThrough(QQuickItem *root, const QStringList &names, int presses = 150);
    // What is wrong with a row of items (by name, below box) as it stands, empty when nothing:
    // each shown with a width, in order from the left, none over the next, all inside the box.
    static QString rowFault(QQuickItem *box, const QStringList &names);
    // Where a point of an item lies in the window.
    static QPoint scenePoint(QQuickItem *item, QPointF local);
    static QPoint centre(QQuickItem *item);
    // A mouse click at the item's centre, or at a point of the item.
    void click(QQuickItem *item);
    void click(QQuickItem *item, QPointF local);

    void shoot(const QString &name);
    void fail(const QString &message);
    // A warning that holds text is one a step provoked on purpose (a file the program must tell
    // as damaged) and does not fail the drive.
    void expectWarning(const QString &text);

    // For main, once the program has returned: any failure, a start-up that did not return 0 or
    // a QML warning that no member the services do not offer yet explains fails the test. Prints
    // the verdict; returns the test's exit code.
    static int verdict(int programExitCode, const char *passMessage);
    // The value of a command-line option given as "<option><value>" ("--machine=/tmp/x"); empty
    // when it is missing.
    static QString argumentValue(int argc, char **argv, const char *option);
    // For main, in a test that runs the program once per process: runs this test program again
    // with the arguments, its output joined to this one's, and tells whether it ended within the
    // time limit as expected: by itself with exit code 0, or killed for a crash exit.
    static bool runAgain(const QStringList &arguments, int timeoutMs, QProcess::ExitStatus expected = QProcess::NormalExit);
    // The whole test for main: runs the program's own start-up in this process on a fresh
    // simulated machine (or on the one kept in machineRoot, which outlives the run), calling
    // `start` (which creates the drive and its steps) once the application object exists, and
    // gives the verdict.
    static int run(const char *program, void (*start)(), const char *passMessage, const QString &machineRoot = QString());
    // The same with a drive of type D (holding a ProgramDriver) whose steps `addSteps` adds; the
    // drive lives until the end of the run (see destroyAtEndOfRun()).
    template<typename D>
    static int drive(const char *program, void (*addSteps)(D &), const char *passMessage,
                     const QString &machineRoot = QString())
    {
        static void (*steps)(D &) = nullptr;
        steps = addSteps;
        return run(program, [] {
            auto *drive = new D;
            destroyAtEndOfRun([drive] { delete drive; });
            steps(*drive);
        }, passMessage, machineRoot);
    }
    // The whole test for main, in a test of two starts of the program on one machine: run with
    // "--start=first" or "--start=second" (and "--machine=<folder>"), it drives that start;
    // without, it runs this test program once for each start, in order, each in its own process
    // within timeoutMs, and passes once both have.
    template<typename D>
    static int driveTwoStarts(int argc, char **argv, void (*first)(D &), const char *firstPass, void (*second)(D &),
                              const char *secondPass, int timeoutMs, const char *passMessage)
    {
        const QString start = argumentValue(argc, argv, "--start=");
        const QString machineRoot = argumentValue(argc, argv, "--machine=");
        if (start == QLatin1String("first"))
            return drive<D>(argv[0], first, firstPass, machineRoot);
        if (start == QLatin1String("second"))
            return drive<D>(argv[0], second, secondPass, machineRoot);
        return runStarts(argc, argv, {QStringLiteral("first"), QStringLiteral("second")}, timeoutMs, passMessage);
    }
    // Runs this test program again once for each start, in order, each with "--start=<start>" and
    // one "--machine=<folder>" they share; prints the verdict and returns the exit code.
    static int runStarts(int argc, char **argv, const QStringList &starts, int timeoutMs, const char *passMessage);
    // Runs `destroy` once the program's start-up has returned and everything it made is gone,
    // while the application object still exists: what a drive keeps (its test servers, sockets,
    // certificates) must never outlive it, since Qt's network and TLS code that runs without an
    // application object warns, and a warning fails the drive. Later ones run first.
    static void destroyAtEndOfRun(std::function<void()> destroy);

private:
    // A size asked of the display that has not reached the window's content yet; empty once none.
    QString sizePending() const;

    struct Step
    {
        QString what;
        std::function<bool()> done;
        int timeoutMs = kPatienceMs;
    };

    void poll();
    void finish();
    // Builds what the window shows to its end and puts every transition at its end, so that a
    // layout is judged where it stays.
    void settleForJudging(const QString &shot);

    QList<Step> m_steps;
    qsizetype m_current = 0;
    bool m_asked = false;
    // How far tabbedThrough() has come in the step under way.
    int m_tabPresses = 0;
    int m_tabReached = 0;
    QString m_waitingFor;
    // A click or key inside a step may process events; a poll never runs inside another.
    bool m_polling = false;
    QString m_shots;
    QQuickWindow *m_window = nullptr;
    QTimer m_poll;
    QElapsedTimer m_clock;
    // Since the drive began, and the step last told as it began.
    QElapsedTimer m_started;
    qsizetype m_told = -1;
    // Frames the window has shown, and how many it had when the last step ended.
    int m_frames = 0;
    int m_framesAtStepEnd = -1;
    // Where steady() last found each item.
    struct Place
    {
        QRectF rect;
    };
    QHash<const QQuickItem *, Place> m_places;
    std::unique_ptr<OpacityWatch> m_opacityWatch;
};
