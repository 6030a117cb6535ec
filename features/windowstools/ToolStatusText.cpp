#include "features/windowstools/ToolStatusText.h"

#include <QHash>

namespace {

struct Texts
{
    const char *pl;
    const char *en;
};

const QHash<QString, Texts> &statusTable()
{
    static const QHash<QString, Texts> table = {
        {QStringLiteral("running"), {"Trwa sprawdzanie lub wykonywanie zadania\u2026", "Checking or running the task\u2026"}},
        {QStringLiteral("components.running"),
         {"Windows usuwa zastąpione składniki. To może potrwać kilkanaście minut. Nie wyłączaj komputera.",
          "Windows is removing superseded components. This can take 15 minutes or more. Do not turn off the PC."}},
        {QStringLiteral("components.done"),
         {"Windows zakończył czyszczenie zastąpionych składników. Nie użyto ResetBase.",
          "Windows finished removing superseded components. ResetBase was not used."}},
        {QStringLiteral("components.reboot"),
         {"Składniki oczyszczone. Windows wymaga ponownego uruchomienia.", "Components cleaned. Windows needs a restart."}},
        {QStringLiteral("components.dismError"),
         {"DISM zgłosił błąd. Szczegóły w dzienniku DISM.", "DISM reported an error. See the DISM log for details."}},
        {QStringLiteral("needsAdmin"),
         {"Uruchom Pacefire jako administrator, aby wykonać to zadanie.", "Run Pacefire as administrator to do this."}},
        {QStringLiteral("otherUser"),
         {"Pacefire działa z uprawnieniami innego konta, więc zmiana trafiłaby do tamtego profilu. Uruchom Pacefire normalnie.",
          "Pacefire runs with another account's rights, so the change would go to that profile. Start Pacefire normally."}},
        {QStringLiteral("otherWork"),
         {"Najpierw zakończ grę lub inne trwające zadanie Pacefire.", "Finish the game or the other Pacefire task first."}},
        {QStringLiteral("busy"), {"Poczekaj na zakończenie bieżącego zadania.", "Wait for the current task to finish."}},
        {QStringLiteral("confirm"),
         {"Ta operacja wymaga potwierdzenia w oknie programu.", "This operation needs confirmation in the app."}},
        {QStringLiteral("timeout"),
         {"Przekroczono czas oczekiwania. Spróbuj ponownie później.", "Timed out. Try again later."}},
        {QStringLiteral("startFailed"), {"Nie można uruchomić PowerShell.", "Could not start PowerShell."}},
        {QStringLiteral("answerTooLarge"),
         {"Odpowiedź skryptu jest zbyt duża, by ją odczytać.", "The script's answer is too large to read."}},
        {QStringLiteral("loadFailed"), {"Nie można wczytać narzędzi Windows.", "Could not load the Windows tools."}},
        // The detail is the folder whose disk is full.
        {QStringLiteral("diskFull"),
         {"Nic nie zmieniono: dysk z folderem %1 jest pełny, więc Pacefire nie mógł zapisać kopii ustawienia. Zwolnij miejsce na "
          "dysku i spróbuj ponownie.",
          "Nothing was changed: the disk holding %1 is full, so Pacefire could not save the backup of the setting. Free some space "
          "on the disk and try again."}},
        // The detail is the system drive, whose registry had no room for the change.
        {QStringLiteral("registryFull"),
         {"Windows nie zapisał ustawienia: dysk %1 jest pełny, więc w rejestrze nie ma miejsca na zmianę. Zwolnij miejsce na dysku "
          "i spróbuj ponownie.",
          "Windows could not save the setting: the disk %1 is full, so its registry has no room for the change. Free some space on "
          "the disk and try again."}},
        {QStringLiteral("display.diskFull"),
         {"Nic nie zmieniono: dysk z folderem %1 jest pełny, więc Pacefire nie mógł zapisać kopii ustawienia ekranu. Zwolnij miejsce "
          "na dysku i spróbuj ponownie.",
          "Nothing was changed: the disk holding %1 is full, so Pacefire could not save the display backup. Free some space on the "
          "disk and try again."}},
    };
    return table;
}

} // namespace

QString toolStatusText(const QString &code, const QString &kind, const QString &action, const QString &detail,
                       const QString &language)
{
    if (code.isEmpty())
        return {};
    const bool english = language == QLatin1String("en");
    const auto pick = [english](const Texts &texts) { return QString::fromUtf8(english ? texts.en : texts.pl); };
    const QString key = code == QLatin1String("running") && action == QLatin1String("components") ? QStringLiteral("components.running") : code;
    const bool error = kind == QLatin1String("error");
    QString text;
    if (const auto row = statusTable().constFind(key); row != statusTable().cend()) {
        text = pick(*row);
        if (text.contains(QLatin1String("%1")))
            return text.replace(QLatin1String("%1"), detail);
    } else if (kind == QLatin1String("progress"))
        text = pick(statusTable().value(QStringLiteral("running")));
    else
        text = pick(error ? Texts{"Nie ukończono zadania.", "The task did not finish."} : Texts{"Gotowe.", "Done."});
    if (error && !detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return text;
}
