#include "ProgramDriver.h"

#include "app/IncubationPacer.h"
#include "features/core/Backend.h"
#include "platform/Machine.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimSystemInfo.h"
#include "tests/support/InProcessProgram.h"
#include "tests/support/LayoutInspector.h"
#include "tests/support/LayoutSweep.h"
#include "tests/support/OpacityWatch.h"
#include "tests/support/ShellInterfaceAudit.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace {

QStringList s_warnings;
QStringList s_expectedWarnings;
QStringList s_failures;
QtMessageHandler s_previousHandler = nullptr;

// What a platform plugin says it cannot do for a window is no fault of the program: the toolkit's
// base of every platform's windows says so for each facility a platform leaves out. Offscreen has
// no window manager to hand a window's minimum size to, and says so whenever the program sets it
// (the window lowers its minimum on a screen smaller than its own, as the offscreen platform's
// default one is).
bool platformLacksFacility(const QString &message)
{
    return message.startsWith(QLatin1String("This plugin does not support"));
}

void captureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg && !platformLacksFacility(message)) || type == QtCriticalMsg || type == QtFatalMsg)
        s_warnings << message;
    s_previousHandler(type, context, message);
}

// What destroyAtEndOfRun() was given, latest last.
std::vector<std::function<void()>> s_endOfRun;

// A post routine of the application object: Qt calls them first thing in its destructor, after
// qMain's other locals (the program's services, its engine and window) are gone.
void endOfRun()
{
    while (!s_endOfRun.empty()) {
        const std::function<void()> destroy = std::move(s_endOfRun.back());
        s_endOfRun.pop_back();
        destroy();
    }
}

QQuickWindow *mainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && window->title() == QLatin1String("Pacefire"))
            return quick;
    }
    return nullptr;
}

} // namespace

ProgramDriver::ProgramDriver()
{
    if (!s_previousHandler)
        s_previousHandler = qInstallMessageHandler(captureWarnings);
    m_shots = qEnvironmentVariable("PACEFIRE_SCREENSHOT_DIR");
    if (!m_shots.isEmpty())
        QDir().mkpath(m_shots);
    connect(&m_poll, &QTimer::timeout, this, &ProgramDriver::poll);
    m_poll.start(50);
    m_clock.start();
    m_started.start();
}

ProgramDriver::~ProgramDriver() = default;

void ProgramDriver::destroyAtEndOfRun(std::function<void()> destroy)
{
    // Post routines belong to the application object that exists when they are added.
    Q_ASSERT(QCoreApplication::instance());
    if (s_endOfRun.empty())
        qAddPostRoutine(endOfRun);
    s_endOfRun.push_back(std::move(destroy));
}

void ProgramDriver::addStep(const QString &what, std::function<bool()> done, int timeoutMs)
{
    m_steps << Step{what, std::move(done), timeoutMs};
}

void ProgramDriver::addStartupSteps()
{
    addWindowStep();
    addSplashGoneSteps();
}

void ProgramDriver::addWindowStep()
{
    addStep(QStringLiteral("the main window appears"), [this] {
        if (!m_window) {
            m_window = mainWindow();
            if (m_window) {
                connect(m_window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::QueuedConnection);
                m_opacityWatch = std::make_unique<OpacityWatch>(m_window, [this](const QString &finding) { fail(finding); });
            }
        }
        return m_window && m_window->isVisible();
    });
}

void ProgramDriver::addSplashGoneSteps()
{
    // The splash waits for the shell and the first page to be built, the heaviest work of the
    // start-up: on a virtual display of a machine whose cores are all busy it outlasts a step's
    // usual patience.
    addStep(QStringLiteral("the splash leaves"), [this] {
        QObject *splash = part(QStringLiteral("splashScreen"));
        return splash && !splash->property("visible").toBool();
    }, 3 * kPatienceMs);
    addStep(QStringLiteral("the window becomes active"), [this] {
        m_window->requestActivate();
        return m_window->isActive();
    });
}

platform::sim::SimMachine &ProgramDriver::machine()
{
    return dynamic_cast<platform::sim::SimMachine &>(platform::Machine::current());
}

void ProgramDriver::elevateSession()
{
    platform::sim::SimMachine &sim = machine();
    sim.updateMachineFile([](QJsonObject &m) {
        QJsonObject session = m.value(QStringLiteral("session")).toObject();
        session.insert(QStringLiteral("elevated"), true);
        m.insert(QStringLiteral("session"), session);
        return true;
    });
    sim.simSystem().setElevationOverride(-1);
}

bool ProgramDriver::shown(QObject *object)
{
    return object && object->property("visible").toBool();
}

QString ProgramDriver::textOf(QObject *object)
{
    return object ? object->property("text").toString() : QString();
}

bool ProgramDriver::holdsText(QQuickItem *root, const QString &text, TextMatch match, bool shownOnly)
{
    if (!root || (shownOnly && !root->isVisible()))
        return false;
    const QString held = root->property("text").toString();
    if (match == TextMatch::Whole ? held == text : held.contains(text))
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (holdsText(child, text, match, shownOnly))
            return true;
    }
    return false;
}

bool ProgramDriver::showsText(QQuickItem *root, const QString &text, TextMatch match)
{
    return holdsText(root, text, match, true);
}

bool ProgramDriver::waitingFor(const QString &what)
{
    m_waitingFor = what;
    return false;
}

void ProgramDriver::progressed()
{
    m_clock.restart();
}

bool ProgramDriver::firstPoll()
{
    if (m_asked)
        return false;
    m_asked = true;
    return true;
}

Backend *ProgramDriver::backend() const
{
    if (!m_window)
        return nullptr;
    QQmlEngine *engine = qmlEngine(m_window);
    if (!engine)
        return nullptr;
    return qobject_cast<Backend *>(engine->rootContext()->contextProperty(QStringLiteral("backend")).value<QObject *>());
}

QObject *ProgramDriver::contextObject(const char *name) const
{
    QQmlEngine *engine = m_window ? qmlEngine(m_window) : nullptr;
    return engine ? engine->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>() : nullptr;
}

QObject *ProgramDriver::part(const QString &name) const
{
    return m_window ? m_window->findChild<QObject *>(name) : nullptr;
}

QQuickItem *ProgramDriver::item(const QString &name) const
{
    return qobject_cast<QQuickItem *>(part(name));
}

QQuickItem *ProgramDriver::findItem(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = findItems(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

bool ProgramDriver::toastShows(const QString &text) const
{
    QQuickItem *container = item(QStringLiteral("toastContainer"));
    if (!shown(container))
        return false;
    // Toasts stack: the one that says it need not be the first.
    for (QQuickItem *toast : findItems(container, QStringLiteral("toastText"))) {
        // A path in a toast carries a zero-width break after each separator.
        if (toast->isVisible() && toast->property("text").toString().remove(QChar(0x200b)) == text)
            return true;
    }
    return false;
}

void ProgramDriver::scrollIntoView(const QString &scrollName, QQuickItem *target, qreal above) const
{
    // findChild() takes an empty name for any object.
    QObject *scroll = scrollName.isEmpty() ? nullptr : part(scrollName);
    auto *flickable = scroll ? scroll->property("contentItem").value<QQuickItem *>() : nullptr;
    auto *content = flickable ? flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content || (target && !content->isAncestorOf(target)))
        return;
    if (!target) {
        flickable->setProperty("contentY", 0);
        return;
    }
    const qreal most = qMax<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", qBound<qreal>(0, target->mapToItem(content, QPointF(0, 0)).y() - above, most));
}

bool ProgramDriver::clickWhenSteady(QQuickItem *target, const QString &scrollName, qreal above)
{
    if (!target || !target->isVisible() || !target->isEnabled())
        return false;
    if (!scrollName.isEmpty())
        scrollIntoView(scrollName, target, above);
    // A steady item may still lie outside the window (below a page's fold), where no click lands.
    if (!steady(target) || !QRect(QPoint(0, 0), m_window->size()).contains(centre(target)))
        return false;
    click(target);
    return true;
}

QList<QQuickItem *> ProgramDriver::findItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << findItems(child, name);
    }
    return found;
}

bool ProgramDriver::built(QQuickItem *item)
{
    constexpr int loaderLoading = 2; // Loader.Loading
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickLoader") && up->property("status").toInt() == loaderLoading)
            return false;
    }
    return true;
}

QString ProgramDriver::pendingFor(QQuickItem *item) const
{
    if (!built(item))
        return QStringLiteral("a loader above it builds");
    if (QQuickTest::qIsPolishScheduled(m_window))
        return QStringLiteral("a layout of the window is to be arranged");
    if (const QString size = sizePending(); !size.isEmpty())
        return size;
    if (LayoutInspector::transitionsMoving(item) > 0)
        return QStringLiteral("a transition moves it");
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable") && up->property("moving").toBool())
            return QStringLiteral("the view it lies in scrolls");
    }
    return {};
}

QString ProgramDriver::sizePending() const
{
    // A size asked of the display reaches the window's content only with the display's answer.
    const QSizeF content = m_window->contentItem()->size();
    if (content == QSizeF(m_window->size()))
        return {};
    return QStringLiteral("the window's size (%1×%2) is to reach its content (%3×%4)")
        .arg(m_window->width()).arg(m_window->height()).arg(content.width()).arg(content.height());
}

QString ProgramDriver::pendingInWindow() const
{
    if (QQuickTest::qIsPolishScheduled(m_window))
        return QStringLiteral("a layout of the window is to be arranged");
    if (const QString size = sizePending(); !size.isEmpty())
        return size;
    constexpr int loaderLoading = 2; // Loader.Loading
    QList<QQuickItem *> below{m_window->contentItem()};
    while (!below.isEmpty()) {
        QQuickItem *item = below.takeLast();
        if (!item->isVisible())
            continue;
        if (item->inherits("QQuickLoader") && item->property("status").toInt() == loaderLoading)
            return QStringLiteral("a loader it shows builds (%1)").arg(LayoutInspector::pathOf(item));
        below << item->childItems();
    }
    return {};
}

bool ProgramDriver::tabbedThrough(QQuickItem *root, const QStringList &names, int presses)
{
    const auto holds = [](const QQuickItem *outer, const QQuickItem *item) {
        for (; item; item = item->parentItem()) {
            if (item == outer)
                return true;
        }
        return false;
    };
    QQuickItem *focused = m_window->activeFocusItem();
    if (holds(findItem(root, names.at(m_tabReached)), focused)) {
        if (++m_tabReached == names.size())
            return true;
    } else if (m_tabReached > 0) {
        // Once the first is reached, the others follow it, one press each.
        fail(QStringLiteral("after %1, Tab goes to %2, not %3")
                 .arg(names.at(m_tabReached - 1), focused ? LayoutInspector::pathOf(focused) : QStringLiteral("nothing"), names.at(m_tabReached)));
        return true;
    }
    if (m_tabPresses++ == presses) {
        fail(QStringLiteral("Tab never reaches %1; the focus is on %2")
                 .arg(names.first(), focused ? LayoutInspector::pathOf(focused) : QStringLiteral("nothing")));
        return true;
    }
    QTest::keyClick(m_window, Qt::Key_Tab);
    return waitingFor(QStringLiteral("Tab to reach %1").arg(names.at(m_tabReached)));
}

QString ProgramDriver::rowFault(QQuickItem *box, const QStringList &names)
{
    qreal end = 0;
    for (const QString &name : names) {
        QQuickItem *item = findItem(box, name);
        if (!shown(item))
            return QStringLiteral("%1 is not shown").arg(name);
        const QRectF rect = item->mapRectToItem(box, item->boundingRect());
        if (rect.width() < 1 || rect.left() < end || rect.right() > box->width())
            return QStringLiteral("%1 stands at %2..%3 of %4 (%5 wide), after %6")
                .arg(name).arg(rect.left()).arg(rect.right()).arg(box->objectName()).arg(box->width()).arg(end);
        end = rect.right();
    }
    return {};
}

bool ProgramDriver::widthTaken(int width)
{
    if (m_window->width() != width)
        m_window->resize(width, m_window->height());
    if (m_window->contentItem()->width() != width)
        return waitingFor(QStringLiteral("the window's content %1 px wide (it is %2)").arg(width).arg(m_window->contentItem()->width()));
    return true;
}

bool ProgramDriver::steady(QQuickItem *item)
{
    // Judged by what is still to come, not by frames: a layout that one frame left in place may
    // still be arranged again when a polish is due, and a page still building has more to place.
    if (!pendingFor(item).isEmpty()) {
        m_places.remove(item);
        // A window with nothing moving shows no new frame by itself, and arranges its layouts
        // only on its way to one.
        m_window->update();
        return false;
    }
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    const auto place = m_places.constFind(item);
    if (place == m_places.cend() || place->rect != rect) {
        m_places.insert(item, Place{rect});
        return false;
    }
    return true;
}

void ProgramDriver::settleForJudging(const QString &shot)
{
    // Without a turn of the event loop: what a step set going (a run, a scan, a timer) goes on
    // only after the step, as it does without a shot. What is being built is built to its end
    // here and its layouts settled, as the program's pacer would in the turns to come; the
    // layouts are arranged by the grab that follows, and the transitions are put at their ends.
    QQmlEngine *engine = qmlEngine(m_window);
    if (auto *pacer = engine ? dynamic_cast<IncubationPacer *>(engine->incubationController()) : nullptr)
        pacer->finishAll();
    // Judged at a size its content has not taken, the window's items stand where the old one
    // put them.
    const QString pending = pendingInWindow();
    if (pending.startsWith(QLatin1String("a loader")) || !sizePending().isEmpty())
        fail(QStringLiteral("the window did not settle for %1 (still: %2)").arg(shot, pending));
    LayoutInspector::finishTransitions(m_window);
}

QPoint ProgramDriver::scenePoint(QQuickItem *item, QPointF local)
{
    return item->mapToScene(local).toPoint();
}

QPoint ProgramDriver::centre(QQuickItem *item)
{
    return scenePoint(item, QPointF(item->width() / 2, item->height() / 2));
}

void ProgramDriver::click(QQuickItem *item)
{
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(item));
}

void ProgramDriver::click(QQuickItem *item, QPointF local)
{
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint(item, local));
}

void ProgramDriver::shoot(const QString &name)
{
    if (!m_window)
        return;
    settleForJudging(name);
    if (!m_shots.isEmpty()) {
        // What the shot keeps is where the motion a step set going ends (a page's fade in, a
        // width that glides), as the layout inspector judges it: a grab taken at once showed a
        // page just chosen as an empty stack.
        LayoutInspector::finishTransitions(m_window);
        const QImage image = m_window->grabWindow();
        if (image.isNull() || !image.save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png")))
            fail(QStringLiteral("could not save the screenshot %1").arg(name));
    }
    for (const QString &finding : LayoutSweep::inspectEveryLook(m_window, name))
        fail(finding);
}

void ProgramDriver::fail(const QString &message)
{
    s_failures << message;
}

void ProgramDriver::expectWarning(const QString &text)
{
    s_expectedWarnings << text;
}

void ProgramDriver::poll()
{
    if (m_polling)
        return;
    if (m_current >= m_steps.size()) {
        finish();
        return;
    }
    if (m_told != m_current) {
        // Told as each step begins, unbuffered: a drive that the test's time limit stops names
        // the step it was in.
        m_told = m_current;
        std::fprintf(stderr, "STEP %lld/%lld at %.1f s: %s\n", static_cast<long long>(m_current + 1),
                     static_cast<long long>(m_steps.size()), m_started.elapsed() / 1000.0, qPrintable(m_steps.at(m_current).what));
        std::fflush(stderr);
    }
    const bool framed = !m_window || m_frames != m_framesAtStepEnd;
    if (!framed)
        m_window->update();
    m_polling = true;
    bool done = false;
    if (framed) {
        m_waitingFor.clear();
        done = m_steps.at(m_current).done();
    }
    m_polling = false;
    if (done) {
        ++m_current;
        m_asked = false;
        m_tabPresses = 0;
        m_tabReached = 0;
        m_waitingFor.clear();
        m_framesAtStepEnd = m_frames;
        m_clock.restart();
        return;
    }
    if (m_clock.elapsed() > m_steps.at(m_current).timeoutMs) {
        fail(QStringLiteral("timed out waiting until %1%2")
                 .arg(m_steps.at(m_current).what, m_waitingFor.isEmpty() ? QString() : QStringLiteral(" (still: %1)").arg(m_waitingFor)));
        finish();
    }
}

namespace {

// The leak check of the address sanitizer runs at exit, after the toolkit has unloaded libraries
// it loaded itself (the GL driver goes when the display closes): what such a library still held
// from its own globals then reads as leaked. In that build every library loaded now stays loaded
// to the end, so those globals stay roots and the check still sees every leak of the program.
void keepLibrariesLoadedForTheLeakCheck()
{
#if defined(__SANITIZE_ADDRESS__)
    std::vector<QByteArray> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<QByteArray> *>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const QByteArray &name : names)
        ::dlopen(name.constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace

void ProgramDriver::finish()
{
    m_poll.stop();
    // Whatever the shell is still building (a page ahead, a panel, a list's delegates) is the
    // program's to finish on its way out: the drive quits at once.
    keepLibrariesLoadedForTheLeakCheck();
    std::raise(SIGTERM);
}

QString ProgramDriver::argumentValue(int argc, char **argv, const char *option)
{
    const QByteArray prefix(option);
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith(prefix))
            return QString::fromLocal8Bit(argv[i] + prefix.size());
    }
    return {};
}

int ProgramDriver::verdict(int programExitCode, const char *passMessage)
{
    const QStringList missing = ShellInterfaceAudit::missingMembers();
    if (!missing.isEmpty()) {
        std::printf("NOTE: the services do not offer yet %lld members the window uses: %s\n",
                    static_cast<long long>(missing.size()), qPrintable(missing.join(QStringLiteral(", "))));
    }
    for (const QString &warning : ShellInterfaceAudit::unexplainedWarnings(s_warnings, missing)) {
        const bool expected = std::any_of(s_expectedWarnings.cbegin(), s_expectedWarnings.cend(),
                                          [&warning](const QString &text) { return warning.contains(text); });
        if (!expected)
            s_failures << QStringLiteral("warning: %1").arg(warning);
    }
    if (programExitCode != 0)
        s_failures << QStringLiteral("start-up returned %1").arg(programExitCode);
    for (const QString &failure : s_failures)
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failure));
    if (!s_failures.isEmpty())
        return 1;
    std::printf("%s\n", passMessage);
    return 0;
}

bool ProgramDriver::runAgain(const QStringList &arguments, int timeoutMs, QProcess::ExitStatus expected)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), arguments);
    if (!run.waitForFinished(timeoutMs) || run.exitStatus() != expected)
        return false;
    return expected == QProcess::CrashExit || run.exitCode() == 0;
}

int ProgramDriver::runStarts(int argc, char **argv, const QStringList &starts, int timeoutMs, const char *passMessage)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir machine;
    for (const QString &start : starts) {
        if (!runAgain({QStringLiteral("--start=") + start, QStringLiteral("--machine=") + machine.path()}, timeoutMs)) {
            std::fprintf(stderr, "FAIL: the %s start did not pass\n", qPrintable(start));
            return 1;
        }
    }
    std::printf("%s\n", passMessage);
    return 0;
}

int ProgramDriver::run(const char *program, void (*start)(), const char *passMessage, const QString &machineRoot)
{
    qAddPreRoutine(start);
    const int exitCode = machineRoot.isEmpty() ? runProgramOnFreshMachine(program) : runProgramOnMachine(program, machineRoot);
    return verdict(exitCode, passMessage);
}
