#include "app/TrayIcon.h"

#include "app/WindowActivation.h"
#include "features/core/Backend.h"
#include "platform/TrayWatch.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QQuickWindow>
#include <QSystemTrayIcon>

namespace {

const QString kMenuStyle = QStringLiteral(
    "QMenu { background: #0c101c; border: 1px solid #1f2a40; border-radius: 12px; padding: 6px; }"
    "QMenu::item { color: #f3f6fb; padding: 8px 28px; border-radius: 8px; margin: 2px 4px; font-size: 13px; }"
    "QMenu::item:selected { background: #1f2a40; color: #2dd4f0; }"
    "QMenu::separator { height: 1px; background: #1f2a40; margin: 4px 12px; }");

// Brings the window forward and opens a page, unless a required update blocks the interface.
void openPage(QQuickWindow *window, int page)
{
    bringWindowForward(window);
    if (!window->property("updateBlocked").toBool())
        window->setProperty("selectedPage", page);
}

// The application's icon, read once at start, where it is set; the picture is read here only
// when it is not.
QIcon programIcon()
{
    const QIcon shared = QGuiApplication::windowIcon();
    return shared.isNull() ? QIcon(QStringLiteral(":/qt/qml/Pacefire/logo.png")) : shared;
}

} // namespace

TrayIcon::TrayIcon(Backend &backend, QQuickWindow *window)
    : m_backend(backend)
    , m_window(window)
    , m_icon(std::make_unique<QSystemTrayIcon>(programIcon()))
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setStyleSheet(kMenuStyle);
    m_showHide = new QAction(m_menu.get());
    m_openOptimization = new QAction(m_menu.get());
    m_openCleaning = new QAction(m_menu.get());
    m_exit = new QAction(m_menu.get());
    updateTrayTexts();
    m_menu->addAction(m_showHide);
    m_menu->addSeparator();
    m_menu->addAction(m_openOptimization);
    m_menu->addAction(m_openCleaning);
    m_menu->addSeparator();
    m_menu->addAction(m_exit);
    m_icon->setContextMenu(m_menu.get());

    QObject::connect(&backend, &Backend::appLanguageChanged, m_icon.get(), [this] { updateTrayTexts(); });

    if (window) {
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, window, [window](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                bringWindowForward(window);
        });
        QObject::connect(m_showHide, &QAction::triggered, window, [window] {
            if (window->isVisible())
                window->hide();
            else
                bringWindowForward(window);
        });
        QObject::connect(m_openOptimization, &QAction::triggered, window, [window] { openPage(window, 1); });
        QObject::connect(m_openCleaning, &QAction::triggered, window, [window] { openPage(window, 3); });
        QObject::connect(&backend, &Backend::showWindowRequested, window, [window] { bringWindowForward(window); });
    }

    // The window's own quit: refused while the system is being changed, with the window brought
    // forward so that the warning is seen.
    QObject::connect(m_exit, &QAction::triggered, &backend, [&backend] { backend.requestQuit(); });

    m_icon->setToolTip(backend.trayTooltipText());
    QObject::connect(&backend, &Backend::trayTooltipUpdated, m_icon.get(), &QSystemTrayIcon::setToolTip);
    QObject::connect(&backend, &Backend::trayMessageRequested, m_icon.get(), [this](const QString &title, const QString &message) {
        if (m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
            m_icon->showMessage(title, message, QSystemTrayIcon::Information, 10000);
    });
    if (window)
        QObject::connect(m_icon.get(), &QSystemTrayIcon::messageClicked, window, [window] { openPage(window, 0); });

    auto *watch = new platform::TrayWatch(m_icon.get());
    QObject::connect(watch, &platform::TrayWatch::trayChanged, m_icon.get(), [this] { followTray(); });
}

TrayIcon::~TrayIcon()
{
    // The entries go first, then the menu, then the icon.
    delete m_exit;
    delete m_openCleaning;
    delete m_openOptimization;
    delete m_showHide;
    m_menu.reset();
    m_icon.reset();
}

void TrayIcon::show()
{
    m_shown = true;
    followTray();
}

void TrayIcon::hide()
{
    m_shown = false;
    m_icon->hide();
}

// A desktop without a notification area (or the offscreen platform) shows no icon; the window
// and its own quit still work, and the window's close minimises it rather than hiding it where
// nothing would bring it back. An area that goes takes the icon with it; hidden then, the icon is
// docked afresh in the next one. A window hidden in the area that went (a panel that crashed)
// could be reached by nothing at all: it comes back by itself, shown rather than minimised, since
// the taskbar that would give back a minimised one often goes with the panel.
void TrayIcon::followTray()
{
    if (!m_shown)
        return;
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    const bool went = m_icon->isVisible() && !available;
    m_icon->setVisible(available);
    m_backend.setTrayAvailable(available);
    if (went && m_window && !m_window->isVisible())
        bringWindowBack(m_window);
}

QList<QAction *> TrayIcon::entries() const
{
    return {m_showHide, m_openOptimization, m_openCleaning, m_exit};
}

void TrayIcon::updateTrayTexts()
{
    const bool english = m_backend.appLanguage() == QLatin1String("en");
    m_showHide->setText(english ? QStringLiteral("Show / Hide") : QStringLiteral("Pokaż / Ukryj"));
    m_openOptimization->setText(english ? QStringLiteral("Open optimization") : QStringLiteral("Otwórz optymalizację"));
    m_openCleaning->setText(english ? QStringLiteral("Open cleaning") : QStringLiteral("Otwórz czyszczenie"));
    m_exit->setText(english ? QStringLiteral("Exit") : QStringLiteral("Wyjdź"));
}
