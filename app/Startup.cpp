#include "app/Startup.h"

#include "app/IdleGarbageCollector.h"
#include "app/IncubationPacer.h"
#include "app/NativeSplash.h"
#include "app/PressHoverRefresh.h"
#include "app/SceneGraphChoice.h"
#include "app/SingleInstanceGuard.h"
#include "platform/TerminationSignalWatcher.h"
#include "app/TrayIcon.h"
#include "app/WindowActivation.h"
#include "app/WindowScreenKeeper.h"
#include "features/booster/ExecutableIconProvider.h"
#include "features/cleaning/WindowsCleanup.h"
#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/core/ProcessProbes.h"
#include "app/ExternalActivityRelay.h"
#include "features/leftovers/GameLeftovers.h"
#include "features/windowstools/WindowsTools.h"
#include "platform/HostProcesses.h"
#include "platform/Machine.h"
#include "platform/MachineSetup.h"
#include "features/nettools/NetTools.h"
#include "features/input/AutoClicker.h"
#include "features/input/InputTools.h"
#include "features/input/OverlayWindowHelper.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTimer>

namespace {

std::optional<NetToolsConfig> &netToolsConfigOverride()
{
    static std::optional<NetToolsConfig> config;
    return config;
}

// Waits for the instance named by the first usable "--wait-for-pid=" argument. False only when
// a wait ran for its whole time and the process did not end; a termination asked for meanwhile
// ends the wait.
bool waitForPreviousInstance(const QStringList &arguments)
{
    const QString option = QStringLiteral("--wait-for-pid=");
    const quint32 ownPid = platform::HostProcesses::currentProcessId();
    for (const QString &argument : arguments) {
        if (!argument.startsWith(option))
            continue;
        const QString digits = argument.mid(option.size());
        if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        bool ok = false;
        const qulonglong pid = digits.toULongLong(&ok, 10);
        if (!ok || pid == 0 || pid > 4294967295ULL || pid == ownPid)
            continue;
        if (!platform::HostProcesses::isRunning(quint32(pid)))
            return true; // nothing to wait for
        // Only an instance of this program is waited for, never a process that reuses the id.
        const QString ownName = ownExeName();
        if (ownName.isEmpty() || processFileName(quint32(pid)) != ownName)
            return true;
        const QDeadlineTimer deadline(30000);
        while (!platform::HostProcesses::waitForExit(quint32(pid), 100)) {
            if (TerminationSignalWatcher::requested())
                return true;
            if (deadline.hasExpired())
                return false;
        }
        return true;
    }
    return true;
}

// A message box of start-up, before the main event loop runs: a termination asked for before or
// while it shows ends it, as the desktop session expects of a program that is told to end.
void showMessage(const TerminationSignalWatcher &watcher, QMessageBox::Icon icon, const QString &text)
{
    if (TerminationSignalWatcher::requested())
        return;
    QMessageBox box(icon, QStringLiteral("Pacefire"), text, QMessageBox::Ok);
    QObject::connect(&watcher, &TerminationSignalWatcher::terminationRequested, &box, &QMessageBox::reject);
    box.exec();
}

// Why the single-instance check could not be made, in both languages: a retry helps only when
// another instance is slow to answer.
QString instanceCheckFailureText(const SingleInstanceGuard &guard)
{
    const QString detail = guard.failureDetail();
    switch (guard.failure()) {
    case SingleInstanceGuard::Failure::NoUserIdentity:
        return QStringLiteral("Nie można sprawdzić, czy Pacefire już działa: nie da się odczytać tożsamości użytkownika Windows.\n\n"
                              "Could not check for a running Pacefire instance: the Windows user's identity cannot be read.");
    case SingleInstanceGuard::Failure::FolderUnusable:
        return QStringLiteral("Nie można sprawdzić, czy Pacefire już działa: folder %1 nie jest dostępny jako prywatny folder tego "
                              "użytkownika.\n\nCould not check for a running Pacefire instance: the folder %1 cannot be used as this "
                              "user's private folder.")
            .arg(QDir::toNativeSeparators(detail));
    case SingleInstanceGuard::Failure::NoAnswer:
        return QStringLiteral("Nie można sprawdzić, czy Pacefire już działa: uruchomiony Pacefire nie odpowiada. Spróbuj ponownie za "
                              "chwilę.\n\nCould not check for a running Pacefire instance: a running Pacefire does not answer. Please try "
                              "again in a moment.");
    case SingleInstanceGuard::Failure::EventFailed:
        return QStringLiteral("Nie można sprawdzić, czy Pacefire już działa: %1\n\nCould not check for a running Pacefire instance: %1")
            .arg(detail);
    case SingleInstanceGuard::Failure::None:
        break;
    }
    return QStringLiteral("Nie można sprawdzić działającej instancji Pacefire. Spróbuj ponownie.\n\n"
                          "Could not check for a running Pacefire instance. Please try again.");
}

// Shows the native splash and gives it up to 500 ms to appear on screen.
NativeSplash *showNativeSplash()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    auto *splash = new NativeSplash(paintSplashPixmap(screen ? screen->devicePixelRatio() : 1.0), Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_TranslucentBackground);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    if (QWindow *native = splash->windowHandle()) {
        QElapsedTimer shown;
        shown.start();
        while (!native->isExposed() && shown.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    splash->repaint();
    QCoreApplication::processEvents();
    return splash;
}

} // namespace

void setNetToolsConfig(std::optional<NetToolsConfig> config)
{
    netToolsConfigOverride() = std::move(config);
}

int qMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    // First of all: a termination asked for at any moment of start-up ends it cleanly, at its
    // next step or as soon as the event loop runs, never by the signal's default action.
    TerminationSignalWatcher terminationWatcher;
    QApplication::setOrganizationName(QStringLiteral("Pacefire"));
    QApplication::setApplicationName(QStringLiteral("Pacefire"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Pacefire/logo.png")));
    // Shared with the Start-menu shortcut, which carries the same identifier.
    QGuiApplication::setDesktopFileName(appUserModelId());

    const QStringList arguments = QCoreApplication::arguments();
    // Where the single-instance objects live: the user's own runtime folder, taken before the
    // environment points at the simulated machine.
    const QString sessionFolder = SingleInstanceGuard::defaultSessionFolder();

    // The Windows machine everything below works on.
    QString machineError;
    std::shared_ptr<platform::Machine> machine = platform::setUpMachine(arguments, &machineError);
    if (!machine) {
        showMessage(terminationWatcher, QMessageBox::Critical,
                    QStringLiteral("Nie można otworzyć maszyny Windows: %1\n\nCould not open the Windows machine: %1").arg(machineError));
        return 1;
    }

    if (arguments.contains(QStringLiteral("--register-shortcut")))
        return registerStartMenuShortcut() ? 0 : 1;

    const bool previousInstanceEnded = waitForPreviousInstance(arguments);

    SingleInstanceGuard guard(QStringLiteral("Pacefire"), sessionFolder);
    const auto stillClosing = [&terminationWatcher] {
        showMessage(terminationWatcher, QMessageBox::Warning,
                    QStringLiteral("Pacefire wciąż się zamyka. Uruchom go ponownie za chwilę.\n\n"
                                   "Pacefire is still closing. Start it again in a moment."));
    };
    switch (guard.state()) {
    case SingleInstanceGuard::AlreadyRunning:
        if (!previousInstanceEnded)
            stillClosing();
        return 0;
    case SingleInstanceGuard::StillClosing:
        // Its window is gone, and it may wait minutes for a script that changes the system: a
        // start that ended without a word would look like one that failed.
        stillClosing();
        return 0;
    case SingleInstanceGuard::CheckFailed:
        showMessage(terminationWatcher, QMessageBox::Critical, instanceCheckFailureText(guard));
        return 1;
    case SingleInstanceGuard::FirstInstance:
        break;
    }
    // The first slot of the quit: from the moment the event loop ends, a later start learns that
    // this instance is closing instead of handing over to it.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&guard] { guard.markClosing(); });
    // Nothing has been created that would need saving yet.
    if (TerminationSignalWatcher::requested())
        return 0;

    const QPointer<NativeSplash> splash = showNativeSplash();

    QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Pacefire/MaterialIcons.otf"));

    // The services live until the function returns and are destroyed in reverse order.
    Backend backend;
    const auto gameCheck = [&backend] { return backend.gameOrFullScreenAppActive(); };
    WindowsCleanup windowsCleanup;
    GameLeftovers gameLeftovers;
    gameLeftovers.setGameActiveCheck(gameCheck);
    // The facade's own work, as the services beside it wait for it: a change of the system, the
    // PRO check, the benchmark or a boost session.
    const BusyRegistry &busy = backend.busyRegistry();
    const auto backendBusy = [&busy] { return busy.busy(BusyGate::OtherServices) || busy.active(QStringLiteral("boosting")); };
    WindowsTools windowsTools([&] {
        return backendBusy() || gameCheck() || windowsCleanup.purgeAlive()
            || (gameLeftovers.workerRunning() && gameLeftovers.state() == QLatin1String("cleaning"));
    });
    windowsTools.setGameActiveCheck(gameCheck);
    windowsTools.setStateFileReporter(backend.stateFileReporter());
    NetTools netTools(netToolsConfigOverride().value_or(NetToolsConfig()));
    InputTools inputTools;
    gameLeftovers.setOtherWorkCheck([&] { return backendBusy() || windowsTools.mutating() || windowsCleanup.purgeAlive(); });
    windowsCleanup.setBlockerCheck([&] { return diskCleanupBlocker(gameCheck(), busy, windowsTools, gameLeftovers); });

    // Context of the relays: destroyed before the services, so a signal a service's destructor
    // emits reaches no relay.
    QObject relayContext;
    connectExternalActivityRelay(&relayContext, &windowsTools, &windowsCleanup, &gameLeftovers, &backend);
    bool wasCleaning = false;
    QObject::connect(&gameLeftovers, &GameLeftovers::changed, &relayContext, [&] {
        if (gameLeftovers.workerRunning() && gameLeftovers.state() == QLatin1String("cleaning")) {
            wasCleaning = true;
            return;
        }
        if (!wasCleaning)
            return;
        const QVariantMap result = gameLeftovers.lastResult();
        if (result.value(QStringLiteral("cleaned")).toDouble() >= 1)
            backend.trackEvent(QStringLiteral("game_leftovers_cleaned"), result.value(QStringLiteral("state")).toString());
        wasCleaning = false;
    });
    QObject::connect(&windowsCleanup, &WindowsCleanup::purgeFinished, &relayContext, [&] {
        const QVariantMap result = windowsCleanup.lastResult();
        if (result.value(QStringLiteral("purged")).toDouble() < 1)
            return;
        const bool cancelled = result.value(QStringLiteral("wasCancelled")).toBool();
        backend.relayUsageEvent(QStringLiteral("windows_leftovers_cleaned"), cancelled ? QStringLiteral("cancelled") : QStringLiteral("done"));
    });
    QObject::connect(&netTools, &NetTools::usageEvent, &backend, &Backend::relayUsageEvent);

    OverlayWindowHelper overlayHelper;
    AutoClicker autoClicker;

    chooseSceneGraph();

    // Made before the engine, which keeps a pointer to it until the engine is gone. A slice, with
    // the object that ends it past its time (a card of a list, a page's last bindings), stays
    // well within a frame; shorter slices let more frames of the page in the making be drawn,
    // and the page takes longer to build.
    IncubationPacer incubation(std::chrono::milliseconds(5));
    QQmlApplicationEngine engine;
    // Also finishes the pages under way when the program quits, before the engine goes.
    incubation.attach(engine);
    engine.addImageProvider(QStringLiteral("exeicon"), new ExecutableIconProvider);
    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("backend"), &backend);
    context->setContextProperty(QStringLiteral("windowsTools"), &windowsTools);
    context->setContextProperty(QStringLiteral("netTools"), &netTools);
    context->setContextProperty(QStringLiteral("inputTools"), &inputTools);
    context->setContextProperty(QStringLiteral("windowsCleanup"), &windowsCleanup);
    context->setContextProperty(QStringLiteral("gameLeftovers"), &gameLeftovers);
    context->setContextProperty(QStringLiteral("overlayHelper"), &overlayHelper);
    context->setContextProperty(QStringLiteral("autoClicker"), &autoClicker);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(-1); },
                     Qt::QueuedConnection);
    // Qt 6.4 neither looks in the module's resource prefix by default nor loads by module name.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pacefire/Main.qml")));

    QQuickWindow *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (window) {
        new PressHoverRefresh(window);
        // Still: the decorations step 25 times a second; a window that draws nothing for a quarter
        // of a second has nothing in motion.
        auto *collector = new IdleGarbageCollector(window, [&engine] { engine.collectGarbage(); }, std::chrono::milliseconds(1500),
                                                   std::chrono::milliseconds(250));
        // Start-up and the pages built after it fill the heap before the user's first action.
        QObject::connect(window, SIGNAL(preloadThroughChanged()), collector, SLOT(noteActivity()));
        collector->noteActivity();
        new WindowScreenKeeper(window);
        QObject::connect(window, SIGNAL(langChanged()), &incubation, SLOT(settleAfterChange()));
        guard.armActivation(window, [window] { bringWindowForward(window); });
        if (splash)
            QObject::connect(window, &QQuickWindow::frameSwapped, splash, &QWidget::close, Qt::SingleShotConnection);
        const auto updateUiActivity = [window, &backend] {
            const QWindow::Visibility v = window->visibility();
            backend.setUiActive(window->isVisible() && v != QWindow::Hidden && v != QWindow::Minimized);
        };
        QObject::connect(window, &QWindow::visibilityChanged, &backend, updateUiActivity);
        QObject::connect(window, &QWindow::visibleChanged, &backend, updateUiActivity);
        updateUiActivity();
    } else if (splash) {
        splash->close();
    }

    TrayIcon tray(backend, window);

    // A quit that lets a review on its way reach the service first: nothing of the program stays
    // in sight or clicks meanwhile, and a later start learns that this one is closing. The
    // context goes before the objects the handler reaches.
    QObject quitContext;
    QObject::connect(&backend, &Backend::quitDeferred, &quitContext, [&guard, &autoClicker, &tray] {
        guard.markClosing();
        autoClicker.setArmed(false);
        tray.hide();
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *shown : windows)
            shown->hide();
    });
    // The desktop session's end goes the same way as the user's quit.
    terminationWatcher.setQuit([&backend] { backend.quitProgram(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&terminationWatcher] { terminationWatcher.setQuit({}); });

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &backend, &Backend::saveOptimizationLog);
    backend.loadOptimizationLog();

    tray.show();
    // A termination that came while the services and the interface were made is taken as a quit
    // as soon as the event loop runs: the quit saves what a normal one saves.
    if (TerminationSignalWatcher::requested())
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
