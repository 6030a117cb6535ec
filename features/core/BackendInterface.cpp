// The application core's members of the interface: language and theme, the return page, the
// restart as administrator, quitting, and a few small helpers of the pages.

#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/core/GlyphCoverage.h"

#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"
#include "features/core/SlowProbe.h"
#include "features/core/StatsController.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>

void Backend::setLastError(const QString &text)
{
    m_lastError = text;
    emit lastErrorChanged();
}

void Backend::refreshStats()
{
    // At most one immediate sample per 1500 ms; requests meanwhile give one more when it ends.
    if (m_stats->statsRefreshTimer->isActive()) {
        m_stats->statsRefreshPending = true;
        return;
    }
    m_stats->sample();
    m_stats->maybeStartSlowProbe(true);
    m_stats->statsRefreshTimer->start();
}

bool Backend::switchChoice(QString &current, const QString &value, const QStringList &allowed, const QString &key,
                           const QString &usageEvent)
{
    if (!allowed.contains(value) || value == current)
        return false;
    current = value;
    settings().setValue(key, value);
    trackEvent(usageEvent, value);
    return true;
}

void Backend::setAppLanguage(const QString &lang)
{
    if (!switchChoice(m_appLanguage, lang, {QStringLiteral("pl"), QStringLiteral("en")}, QStringLiteral("appLanguage"),
                      QStringLiteral("language_changed")))
        return;
    emit appLanguageChanged();
    emit settingsChanged();
}

void Backend::setAppTheme(const QString &theme)
{
    if (!switchChoice(m_appTheme, theme, {QStringLiteral("dark"), QStringLiteral("light")}, QStringLiteral("appTheme"),
                      QStringLiteral("theme_changed")))
        return;
    emit appThemeChanged();
    emit settingsChanged();
}

void Backend::saveReturnPage(int page)
{
    settings().setValue(QStringLiteral("returnPage"), std::clamp(page, 0, 11));
}

int Backend::takeReturnPage()
{
    bool numeric = false;
    const int page = settings().value(QStringLiteral("returnPage"), -1).toInt(&numeric);
    settings().remove(QStringLiteral("returnPage"));
    // A page that is none of the pages (damaged, or edited by hand) is no page to return to.
    return numeric && page >= 0 && page <= 11 ? page : -1;
}

bool Backend::isAdmin() const
{
    return platform::systemInfo().isElevated();
}

void Backend::requestAdminElevation()
{
    if (isAdmin())
        return;
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || warnIfSystemBusy(false))
        return;

    // The new instance waits for this one to end before it takes over; it works on the machine
    // this one was told to use.
    QStringList arguments{QStringLiteral("--wait-for-pid=%1").arg(QCoreApplication::applicationPid())};
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--machine-root=")))
            arguments.append(argument);
    }
    const long error = platform::shell().runElevated(QCoreApplication::applicationFilePath(), arguments);
    if (error == platform::win32::Success) {
        // The new instance waits for this one to end.
        quitProgram();
    } else if (error == platform::win32::Cancelled) {
        notifyUser(QStringLiteral("Anulowano ponowne uruchomienie jako administrator."),
                   QStringLiteral("Restart as administrator was cancelled."), QStringLiteral("warning"));
    } else {
        notifyUser(QStringLiteral("Nie udało się uruchomić aplikacji jako administrator."),
                   QStringLiteral("Could not restart the app as administrator."), QStringLiteral("error"));
    }
}

bool Backend::requestQuit()
{
    if (warnIfSystemBusy(true)) {
        emit showWindowRequested();
        return false;
    }
    quitProgram();
    return true;
}

void Backend::quitProgram()
{
    if (m_quitDeferred)
        return;
    if (!busyRegistry().busy(BusyGate::QuitHold)) {
        QCoreApplication::quit();
        return;
    }
    // A review the user sent a moment ago is on its way: dropped now, it would never reach the
    // service, and its outcome would never be recorded. The user asked the program to end, so
    // nothing of it stays in sight meanwhile, and nothing new starts.
    m_quitDeferred = true;
    QTimer::singleShot(kQuitHoldLimitMs, this, [] { QCoreApplication::quit(); });
    emit quitDeferred();
}

void Backend::continueQuit()
{
    if (m_quitDeferred && !busyRegistry().busy(BusyGate::QuitHold))
        QCoreApplication::quit();
}

void Backend::setTrayAvailable(bool available)
{
    if (m_trayAvailable == available)
        return;
    m_trayAvailable = available;
    emit trayAvailableChanged();
}

QString Backend::formatSize(double mb) const
{
    if (mb >= 1024)
        return QString::number(mb / 1024, 'f', 1) + QStringLiteral(" GB");
    return QString::number(mb, 'f', 0) + QStringLiteral(" MB");
}

bool Backend::glyphDrawable(const QString &text) const
{
    return installedFontsDraw(text, QGuiApplication::font());
}

void Backend::copyTextToClipboard(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(trimmed, QClipboard::Clipboard);
    // A notice of its own: lastNotification keeps the last real notification.
    emit notificationReady(m_appLanguage == QLatin1String("pl") ? QStringLiteral("Skopiowano do schowka.")
                                                                : QStringLiteral("Copied to clipboard."),
                           QStringLiteral("success"));
}
