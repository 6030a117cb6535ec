// Runs the program's own start-up in this process on a fresh simulated machine and drives the
// real window as a user would: it waits for the splash to leave, visits every page through its
// keyboard shortcut (or the page property where a page has none), opens and closes the sidebar's
// status popup, lets the service post a notification and checks that it shows as a toast, opens
// the shortcut help, then quits as the desktop session does. Any QML warning fails it, except
// those that a member the services do not offer yet explains (listed on the output). With
// PACEFIRE_SCREENSHOT_DIR set, it saves a screenshot of each state there.

#include "tests/support/InProcessProgram.h"
#include "features/core/Backend.h"
#include "tests/support/ShellInterfaceAudit.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>

namespace {

QStringList s_warnings;
QStringList s_failures;
QStringList s_missing;
QtMessageHandler s_previousHandler = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        s_warnings << message;
    s_previousHandler(type, context, message);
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

QObject *part(QQuickWindow *window, const char *name)
{
    return window->findChild<QObject *>(QString::fromLatin1(name));
}

// A step is polled until it reports done; each has its own time limit.
struct Step
{
    QString what;
    std::function<bool()> done;
    int timeoutMs = 10000;
};

class Driver : public QObject
{
public:
    Driver()
    {
        m_shots = qEnvironmentVariable("PACEFIRE_SCREENSHOT_DIR");
        if (!m_shots.isEmpty())
            QDir().mkpath(m_shots);
        buildSteps();
        connect(&m_poll, &QTimer::timeout, this, &Driver::poll);
        m_poll.start(50);
        m_clock.start();
    }

private:
    void shoot(const QString &name)
    {
        if (m_shots.isEmpty() || !m_window)
            return;
        const QImage image = m_window->grabWindow();
        if (image.isNull() || !image.save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png")))
            s_failures << QStringLiteral("could not save the screenshot %1").arg(name);
    }

    bool pageShown(int page)
    {
        QObject *slot = part(m_window, qPrintable(QStringLiteral("pageSlot%1").arg(page)));
        QObject *stack = part(m_window, "mainStack");
        return m_window->property("selectedPage").toInt() == page && slot
            && slot->property("status").toInt() == 1 /* Loader.Ready */ && stack
            && qFuzzyCompare(stack->property("opacity").toReal(), 1.0);
    }

    void buildSteps()
    {
        m_steps << Step{QStringLiteral("the main window appears"), [this] {
                            m_window = mainWindow();
                            return m_window && m_window->isVisible();
                        }, 20000};
        m_steps << Step{QStringLiteral("the splash leaves"), [this] {
                            QObject *splash = part(m_window, "splashScreen");
                            return splash && !splash->property("visible").toBool();
                        }};
        m_steps << Step{QStringLiteral("the window becomes active"), [this] {
                            m_window->requestActivate();
                            return m_window->isActive();
                        }};
        m_steps << Step{QStringLiteral("the pages warm up"), [this] {
                            QObject *repair = part(m_window, "pageSlot8");
                            return repair && repair->property("status").toInt() == 1;
                        }};
        struct Visit { int page; Qt::Key key; const char *name; };
        const Visit visits[] = {
            {1, Qt::Key_2, "optimization"}, {2, Qt::Key_3, "game-booster"}, {3, Qt::Key_4, "cleaning"},
            {4, Qt::Key_5, "advanced"}, {5, Qt::Key_6, "restore-points"}, {7, Qt::Key_8, "settings"},
            {8, Qt::Key_9, "repair"}, {9, Qt::Key_0, "windows-tools"}, {10, Qt::Key_unknown, "player-tools"},
            {11, Qt::Key_unknown, "auto-clicker"}, {0, Qt::Key_1, "dashboard"},
        };
        for (const Visit &visit : visits) {
            m_steps << Step{QStringLiteral("page %1 opens").arg(visit.page), [this, visit] {
                                if (!m_asked) {
                                    m_asked = true;
                                    if (visit.key == Qt::Key_unknown)
                                        m_window->setProperty("selectedPage", visit.page);
                                    else
                                        QTest::keyClick(m_window, visit.key, Qt::ControlModifier);
                                }
                                if (!pageShown(visit.page))
                                    return false;
                                shoot(QStringLiteral("page-%1-%2").arg(visit.page, 2, 10, QLatin1Char('0')).arg(QLatin1String(visit.name)));
                                return true;
                            }};
        }
        m_steps << Step{QStringLiteral("the sidebar's status card opens and closes its popup"), [this] {
                            auto *card = qobject_cast<QQuickItem *>(part(m_window, "sysStatusCard"));
                            QObject *sidebar = part(m_window, "sidebar");
                            QObject *popup = part(m_window, "statusPopup");
                            if (!card || !sidebar || !popup)
                                return false;
                            const QPoint centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
                            if (!m_asked) {
                                m_asked = true;
                                QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
                            }
                            if (!sidebar->property("statusPopupVisible").toBool() || popup->property("opacity").toReal() < 1.0)
                                return false;
                            shoot(QStringLiteral("sidebar-status-popup"));
                            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
                            return !sidebar->property("statusPopupVisible").toBool();
                        }};
        m_steps << Step{QStringLiteral("a notification of the service shows as a toast"), [this] {
                            auto *backend = qobject_cast<Backend *>(
                                qmlEngine(m_window)->rootContext()->contextProperty(QStringLiteral("backend")).value<QObject *>());
                            if (!backend)
                                return false;
                            if (!m_asked) {
                                m_asked = true;
                                m_expectedToast = backend->localizedText(QStringLiteral("Powiadomienie z usługi"),
                                                                         QStringLiteral("A notification from the service"));
                                backend->notifyUser(QStringLiteral("Powiadomienie z usługi"),
                                                    QStringLiteral("A notification from the service"), QStringLiteral("success"));
                            }
                            QObject *toast = part(m_window, "toastContainer");
                            if (!m_window->property("toastVisible").toBool() || !toast
                                || m_window->property("toastMessage").toString() != m_expectedToast
                                || toast->property("y").toReal() != 16)
                                return false;
                            shoot(QStringLiteral("toast"));
                            return true;
                        }};
        m_steps << Step{QStringLiteral("Ctrl+/ opens the shortcut help"), [this] {
                            if (!m_asked) {
                                m_asked = true;
                                QTest::keyClick(m_window, Qt::Key_Slash, Qt::ControlModifier);
                            }
                            QObject *overlay = part(m_window, "shortcutOverlay");
                            if (!overlay || overlay->property("opacity").toReal() < 1.0)
                                return false;
                            shoot(QStringLiteral("shortcut-help"));
                            QTest::keyClick(m_window, Qt::Key_Slash, Qt::ControlModifier);
                            return !overlay->property("visible").toBool();
                        }};
    }

    void poll()
    {
        if (m_current >= m_steps.size()) {
            finish();
            return;
        }
        const Step &step = m_steps.at(m_current);
        if (m_current == 0 || m_window)
            s_missing = ShellInterfaceAudit::missingMembers();
        if (step.done()) {
            ++m_current;
            m_asked = false;
            m_clock.restart();
            return;
        }
        if (m_clock.elapsed() > step.timeoutMs) {
            s_failures << QStringLiteral("timed out waiting until %1").arg(step.what);
            finish();
        }
    }

    void finish()
    {
        m_poll.stop();
        std::raise(SIGTERM);
    }

    QList<Step> m_steps;
    qsizetype m_current = 0;
    bool m_asked = false;
    QString m_expectedToast;
    QString m_shots;
    QQuickWindow *m_window = nullptr;
    QTimer m_poll;
    QElapsedTimer m_clock;
};

void startDriver()
{
    s_previousHandler = qInstallMessageHandler(captureWarnings);
    new Driver; // owned by the event loop's life; the process ends with it
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

int main(int, char **argv)
{
    const int code = runProgramOnFreshMachine(argv[0]);

    if (!s_missing.isEmpty()) {
        std::printf("NOTE: the services do not offer yet %lld members the window uses: %s\n",
                    static_cast<long long>(s_missing.size()), qPrintable(s_missing.join(QStringLiteral(", "))));
    }
    const QStringList unexplained = ShellInterfaceAudit::unexplainedWarnings(s_warnings, s_missing);
    for (const QString &warning : unexplained)
        s_failures << QStringLiteral("warning: %1").arg(warning);
    if (code != 0)
        s_failures << QStringLiteral("start-up returned %1").arg(code);
    for (const QString &failure : s_failures)
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failure));
    if (!s_failures.isEmpty())
        return 1;
    std::printf("PASS: shell shown, every page visited, status popup, toast and shortcuts work, no unexplained QML warning\n");
    return 0;
}
