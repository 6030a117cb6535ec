#include "features/windowstools/WindowsTools.h"

#include "features/windowstools/ToolScript.h"
#include "features/windowstools/ToolStatusText.h"
#include "features/windowstools/WindowsToolsFiles.h"
#include "platform/statefile/SettingsFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

namespace {

const QString kIntroVersion = QStringLiteral("windowsTools/introVersion");
const QString kPinTipDismissed = QStringLiteral("windowsTools/pinTipDismissed");

constexpr int kKillWaitMs = 3000;
constexpr int kChangeWaitMs = 120000;
constexpr int kComponentsWaitMs = 1800000;

} // namespace

WindowsTools::WindowsTools(std::function<bool()> otherWork, QObject *parent)
    : QObject(parent)
    , m_otherWork(std::move(otherWork))
    , m_gameActive([] { return false; })
{
    m_pinFlow.hooks = pinHooks();

    SettingsFile settings(toolsSettingsFilePath());
    const QString version = QCoreApplication::applicationVersion();
    m_afterInstall = QCoreApplication::arguments().contains(QStringLiteral("--after-install"))
        || settings.value(kIntroVersion).toString() != version;
    if (m_afterInstall) {
        settings.setValue(kIntroVersion, version);
        m_pinTipAllowed = !settings.value(kPinTipDismissed, false).toBool();
    }

    m_inventory.insert(QStringLiteral("backups"), listToolBackups());

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(1000);
    connect(m_refreshTimer, &QTimer::timeout, this, &WindowsTools::onRefreshTick);

    registerPowerMode();

    // Once the event loop runs, so that whoever is told has been set.
    QTimer::singleShot(0, this, [this] {
        keepUnreadableBackupsAside();
        revertDisplayJournalsAtStartup();
    });
}

WindowsTools::~WindowsTools()
{
    unregisterPowerMode();
    revertRefresh();

    QProcess *process = m_process;
    if (!process || process->state() == QProcess::NotRunning)
        return;
    disconnect(process, nullptr, this, nullptr);
    if (isReadOnlyToolAction(m_action)) {
        process->kill();
        process->waitForFinished(kKillWaitMs);
        return;
    }
    const int waitMs = m_action == QLatin1String("components") ? kComponentsWaitMs : kChangeWaitMs;
    qWarning("WindowsTools: waiting up to %d s for '%s' before exit", waitMs / 1000, qPrintable(m_action));
    if (process->waitForFinished(waitMs))
        return;
    qWarning("WindowsTools: '%s' still running; leaving it to finish without its result", qPrintable(m_action));
    // A changing action is never killed half-way: the process object is let go, so that its
    // destruction does not end the script.
    process->setParent(nullptr);
    m_process = nullptr;
}

void WindowsTools::setGameActiveCheck(std::function<bool()> check)
{
    m_gameActive = std::move(check);
}

bool WindowsTools::busy() const
{
    return m_process != nullptr;
}

bool WindowsTools::mutating() const
{
    return m_process != nullptr && !isReadOnlyToolAction(m_action);
}

QString WindowsTools::status() const
{
    const SettingsFile settings(toolsSettingsFilePath());
    return statusText(settings.value(QStringLiteral("appLanguage"), QStringLiteral("pl")).toString());
}

QString WindowsTools::statusText(const QString &language) const
{
    return toolStatusText(m_statusCode, m_statusKind, m_statusAction, m_statusDetail, language);
}

void WindowsTools::setStatus(const QString &code, const QString &detail, const QString &kind, const QString &action)
{
    m_statusCode = code;
    m_statusDetail = detail;
    m_statusKind = kind;
    m_statusAction = action;
    if (!m_statusItems.isEmpty())
        m_statusItems.clear();
    emit changed();
}
