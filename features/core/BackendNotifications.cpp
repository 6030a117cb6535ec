// Bilingual notifications and the busy gates that refuse concurrent system changes.

#include "features/core/Backend.h"

#include "features/core/BusyRegistry.h"
#include "features/core/CauseNotices.h"

QString Backend::localizedText(const QString &polish, const QString &english) const
{
    return m_appLanguage == QLatin1String("en") ? english : polish;
}

void Backend::notifyUser(const QString &polish, const QString &english, const QString &type)
{
    m_lastNotification = localizedText(polish, english);
    emit notificationReady(m_lastNotification, type);
}

bool Backend::changeTaskRunning() const
{
    return busyRegistry().busy(BusyGate::ChangeTask);
}

bool Backend::systemChangeRunning() const
{
    return busyRegistry().busy(BusyGate::SystemChange);
}

void Backend::updateSystemChangeRunning()
{
    const bool running = systemChangeRunning();
    // What the files' keepers reported while the change ran is told now, unless the change told
    // the cause itself; what it told is told again once it comes back.
    if (!running)
        queueCausesAtRest();
    if (running == m_systemChangeRunning)
        return;
    m_systemChangeRunning = running;
    // The last change to the system ended: the records of its previous values go into the store
    // file, and the journals are at rest.
    if (!running)
        settleSnapshotStore();
    emit systemChangeRunningChanged();
}

void Backend::postExternalWorkWarning(bool quitting, bool fromBusyGate)
{
    const QString warning = QStringLiteral("warning");
    if (m_externalWorkKind == QLatin1String("diskCleanup")) {
        if (quitting)
            notifyUser(QStringLiteral("Pacefire zamknie się, gdy Windows skończy usuwać „Stare pliki Windows” (zakładka Czyszczenie). Poczekaj i spróbuj ponownie."),
                       QStringLiteral("Pacefire can close once Windows has finished removing “Old Windows files” (Cleaning tab). Wait and try again."), warning);
        else
            notifyUser(QStringLiteral("Poczekaj, aż Windows skończy usuwać „Stare pliki Windows” (zakładka Czyszczenie)."),
                       QStringLiteral("Wait until Windows finishes removing “Old Windows files” (Cleaning tab)."), warning);
    } else if (m_externalWorkKind == QLatin1String("gameLeftovers")) {
        if (quitting)
            notifyUser(QStringLiteral("Pacefire zamknie się po zakończeniu usuwania pozostałości po grach (zakładka Czyszczenie). Poczekaj chwilę i spróbuj ponownie."),
                       QStringLiteral("Pacefire can close once removing game leftovers (Cleaning tab) has finished. Wait a moment and try again."), warning);
        else
            notifyUser(QStringLiteral("Poczekaj, aż skończy się usuwanie pozostałości po grach (zakładka Czyszczenie)."),
                       QStringLiteral("Wait until removing game leftovers finishes (Cleaning tab)."), warning);
    } else if (quitting) {
        notifyUser(QStringLiteral("Pacefire zamknie się po zakończeniu zmiany w zakładce Windows. Poczekaj chwilę i spróbuj ponownie."),
                   QStringLiteral("Pacefire can close once the change in the Windows tab has finished. Wait a moment and try again."), warning);
    } else if (fromBusyGate) {
        notifyUser(QStringLiteral("Poczekaj, aż zakończy się zmiana w zakładce Windows."),
                   QStringLiteral("Wait for the change in the Windows tab to finish."), warning);
    } else {
        notifyUser(QStringLiteral("Poczekaj, aż zakończy się zadanie w zakładce Windows i pobieranie."),
                   QStringLiteral("Wait for the task in the Windows & downloads tab to finish."), warning);
    }
}

void Backend::setExternalWork(bool active, const QString &kind)
{
    m_externalWorkActive = active;
    m_externalWorkKind = active ? kind : QString();
}

bool Backend::warnIfExternalWorkRunning()
{
    if (!m_externalWorkActive) {
        // Every change passes this gate first: one that starts while nothing else changes the
        // system begins an action of its own, in which each cause is told once.
        if (!systemChangeRunning())
            m_causes->beginAction();
        return false;
    }
    postExternalWorkWarning(false, false);
    return true;
}

bool Backend::warnIfSystemChangeRunning()
{
    if (!changeTaskRunning())
        return false;
    const QString warning = QStringLiteral("warning");
    const BusyRegistry &busy = busyRegistry();
    if (busy.active(QStringLiteral("quick"))) {
        notifyUser(QStringLiteral("Poczekaj, aż zakończy się optymalizacja jednym kliknięciem."),
                   QStringLiteral("Wait until the one-click optimization finishes."), warning);
    } else if (busy.active(QStringLiteral("restore")) || busy.active(QStringLiteral("optimizationPreflight"))
               || busy.active(QStringLiteral("advancedPreflight"))) {
        notifyUser(QStringLiteral("Poczekaj, aż Pacefire skończy pracę z punktem przywracania."),
                   QStringLiteral("Wait until Pacefire finishes with the restore point."), warning);
    } else if (busy.active(QStringLiteral("undo"))) {
        notifyUser(QStringLiteral("Poczekaj, aż zakończy się cofanie zmian."), QStringLiteral("Wait until Undo finishes."),
                   warning);
    } else if (busy.active(QStringLiteral("advanced"))) {
        notifyUser(QStringLiteral("Poczekaj, aż zakończy się optymalizacja zaawansowana."),
                   QStringLiteral("Wait until the advanced optimization finishes."), warning);
    } else if (busy.active(QStringLiteral("optimizationStepFinishing"))) {
        notifyUser(QStringLiteral("Poprzednia zmiana jeszcze się kończy. Spróbuj za chwilę."),
                   QStringLiteral("The previous change is still finishing. Try again in a moment."), warning);
    } else {
        notifyUser(QStringLiteral("Poczekaj, aż zakończy się optymalizacja."),
                   QStringLiteral("Wait until the optimization finishes."), warning);
    }
    return true;
}

bool Backend::warnIfSystemBusy(bool quitting)
{
    if (m_externalWorkActive) {
        // The own flags are not looked at: the other component's work is named first.
        postExternalWorkWarning(quitting, true);
        return true;
    }
    if (!systemChangeRunning())
        return false;
    const QString warning = QStringLiteral("warning");
    if (quitting)
        notifyUser(QStringLiteral("Pacefire nie zamknie się w trakcie zmiany w systemie (optymalizacja, cofanie, punkt przywracania, czyszczenie, naprawa lub plan zasilania). Zamknij go, gdy się zakończy."),
                   QStringLiteral("Pacefire does not close while it changes the system (optimization, undo, restore point, cleaning, repair or power plan). Close it once that has finished."), warning);
    else
        notifyUser(QStringLiteral("Poczekaj, aż Pacefire zakończy zmianę w systemie (optymalizacja, cofanie, punkt przywracania, czyszczenie, naprawa lub plan zasilania)."),
                   QStringLiteral("Wait until Pacefire finishes changing the system (optimization, undo, restore point, cleaning, repair or power plan)."), warning);
    return true;
}
