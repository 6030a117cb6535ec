// What the keepers of the state files report, told to the user: a damaged file (and where it
// was kept), a file refused for its size, a save that failed.

#include "features/core/Backend.h"

#include "features/core/AppPaths.h"
#include "features/core/CauseNotices.h"
#include "features/core/UnsavedRecordText.h"
#include "playbook/PlaybookEngine.h"
#include "platform/WinPath.h"
#include "platform/statefile/StateFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent>

#include <utility>

Backend *Backend::s_processReporterOwner = nullptr;

namespace {

struct FileLabel
{
    const char *name;
    QString polish;
    QString english;
    // What the loss of an unreadable file means, where "Pacefire starts that part afresh" does
    // not say it; empty for that.
    QString polishOutcome = {};
    QString englishOutcome = {};
};

// What each file is, as the user knows it.
FileLabel labelOf(const QString &path)
{
    static const QList<FileLabel> labels = {
        {"optimization_log.json", QStringLiteral("dziennik optymalizacji"), QStringLiteral("optimization log")},
        {"optimization_journal.json", QStringLiteral("zapis przebiegu optymalizacji"), QStringLiteral("optimization journal")},
        {"last_performance_report.json", QStringLiteral("raport wydajności"), QStringLiteral("performance report")},
        // Where the settings are lost, no opt-out becomes an opt-in.
        {"settings.ini", QStringLiteral("ustawienia"), QStringLiteral("settings"),
         QStringLiteral("więc Pacefire przyjął ustawienia domyślne, z tym że anonimowe statystyki użycia i automatyczne aktualizacje "
                        "pozostają wyłączone, a „Uruchamiaj z systemem” jest takie, jak wpis w autostarcie Windows, dopóki tego nie zmienisz"),
         QStringLiteral("so Pacefire uses its default settings, except that anonymous usage analytics and automatic updates stay off and "
                        "“Start with system” is as the Windows startup entry has it, until you change them")},
        {"quick_optimization.json", QStringLiteral("stan optymalizacji jednym kliknięciem"),
         QStringLiteral("one-click optimization state")},
        {"audit.log", QStringLiteral("dziennik zmian systemu"), QStringLiteral("audit log")},
        {"settings.ini.good", QStringLiteral("ostatnia dobra kopia ustawień"), QStringLiteral("last good copy of the settings")},
        {"session-history.json", QStringLiteral("historia sesji gier"), QStringLiteral("game session history")},
        // The simulated Windows' own files.
        {"registry.json", QStringLiteral("rejestr systemu Windows"), QStringLiteral("the Windows registry")},
        {"services.json", QStringLiteral("usługi systemu Windows"), QStringLiteral("Windows services")},
        {"cmdlets.json", QStringLiteral("aplikacje, karty sieciowe i sterowniki Windows"), QStringLiteral("Windows apps, network adapters and drivers")},
        {"network.json", QStringLiteral("ustawienia sieci Windows"), QStringLiteral("Windows network settings")},
        {"desktop.json", QStringLiteral("pulpit Windows"), QStringLiteral("the Windows desktop")},
        {"tasks.json", QStringLiteral("zaplanowane zadania Windows"), QStringLiteral("Windows scheduled tasks")},
        {"power.json", QStringLiteral("plany zasilania Windows"), QStringLiteral("Windows power plans")},
        {"game-priorities.json", QStringLiteral("zapis priorytetów procesów"), QStringLiteral("process priority record"),
         QStringLiteral("więc Pacefire przywrócił procesy, które wciąż miały ustawienia nadane przez booster"),
         QStringLiteral("so Pacefire put back the processes that still had the booster's settings")},
        {"games-cache.json", QStringLiteral("lista znalezionych gier"), QStringLiteral("list of found games")},
        // A report of the assessment tool, read and never kept: no part of the program starts again.
        {"PacefireWinSat.xml", QStringLiteral("raport testu wydajności"), QStringLiteral("benchmark report"),
         QStringLiteral("więc Pacefire nie pokazuje wyników tego testu"), QStringLiteral("so Pacefire shows no results of that benchmark")},
        // Only the program's own 0 is undone without it: a value the user set stays.
        {"restore_frequency_journal.json", QStringLiteral("zapis odstępu między punktami przywracania"),
         QStringLiteral("restore-point interval record"),
         QStringLiteral("więc Pacefire nie zna już zapisanego w nim odstępu; jeśli wciąż obowiązywało ustawione przez Pacefire 0, "
                        "znów obowiązuje domyślny odstęp Windows (24 godziny)"),
         QStringLiteral("so Pacefire no longer knows the interval it recorded; where Pacefire's 0 was still in force, Windows' own "
                        "interval (24 hours) applies again")},
        {"restorepoints.json", QStringLiteral("punkty przywracania systemu Windows"), QStringLiteral("Windows restore points")},
    };
    const QFileInfo info(path);
    const QString name = info.fileName();
    for (const FileLabel &label : labels) {
        if (name == QLatin1String(label.name))
            return label;
    }
    // The audit log's older generations, and files the program keeps one of per display, per
    // Windows setting or per restore point.
    if (name.startsWith(QLatin1String("audit.log.")))
        return {nullptr, QStringLiteral("starsza część dziennika zmian systemu"), QStringLiteral("older part of the audit log")};
    if (name.startsWith(QLatin1String("display-journal")))
        return {nullptr, QStringLiteral("zapis odświeżania ekranu"), QStringLiteral("display refresh-rate record"),
                QStringLiteral("więc Pacefire nie przywróci już z niego poprzedniego odświeżania ekranu"),
                QStringLiteral("so Pacefire can no longer restore an earlier refresh rate from it")};
    const QString folder = info.dir().dirName();
    if (folder == QLatin1String("WindowsTools"))
        return {nullptr, QStringLiteral("kopia ustawienia Windows"), QStringLiteral("Windows setting backup"),
                QStringLiteral("więc Pacefire nie może już cofnąć tego ustawienia i zostaje ono bez zmian"),
                QStringLiteral("so Pacefire can no longer undo that setting, which stays as it is")};
    if (folder == QLatin1String("Restores"))
        return {nullptr, QStringLiteral("punkt przywracania ustawień"), QStringLiteral("settings restore point"),
                QStringLiteral("więc nie ma go na liście punktów przywracania"), QStringLiteral("so it is left out of the list of restore points")};
    return {nullptr, name, name};
}

bool isSnapshotStore(const QString &path)
{
    return QFileInfo(path).fileName().startsWith(QLatin1String("playbook_snapshots."));
}

// A record written before the change it protects: while it cannot be saved, that change is not
// made.
bool isWriteAhead(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    return name == QLatin1String("optimization_journal.json") || name == QLatin1String("quick_optimization.json")
        || name == QLatin1String("restore_frequency_journal.json") || name == QLatin1String("game-priorities.json")
        || name.startsWith(QLatin1String("display-journal")) || info.dir().dirName() == QLatin1String("WindowsTools");
}

struct Texts
{
    QString polish;
    QString english;
};

// Where the damaged file went, as a clause of the messages below.
Texts keptClause(const StateFileProblem &problem)
{
    const QString kept = platform::WinPath::shown(problem.keptAs);
    if (problem.stillInPlace) {
        if (problem.keptAs.isEmpty())
            return {QStringLiteral("plik pozostał na miejscu"), QStringLiteral("the file stays where it is")};
        return {QStringLiteral("kopię uszkodzonego pliku zachowano jako %1").arg(kept),
                QStringLiteral("a copy of the damaged file was kept as %1").arg(kept)};
    }
    if (problem.keptAs.isEmpty()) {
        return {QStringLiteral("uszkodzonego pliku nie udało się odłożyć, więc pozostał na miejscu"),
                QStringLiteral("the damaged file could not be set aside and stays where it was")};
    }
    if (problem.kind == StateFileProblem::PartlyDamaged) {
        return {QStringLiteral("kopię całego pliku zachowano jako %1").arg(kept),
                QStringLiteral("a copy of the whole file was kept as %1").arg(kept)};
    }
    return {QStringLiteral("uszkodzony plik zachowano jako %1").arg(kept), QStringLiteral("the damaged file was kept as %1").arg(kept)};
}

// The settings of a file that could not be used, each back at its default.
Texts unusableTexts(const StateFileProblem &problem)
{
    const QString file = QFileInfo(problem.path).fileName();
    QStringList polish;
    QStringList english;
    for (const StateFileProblem::Entry &entry : problem.unusable) {
        if (entry.name.isEmpty()) {
            polish.append(QStringLiteral("wiersz „%1”").arg(entry.text));
            english.append(QStringLiteral("the line “%1”").arg(entry.text));
        } else {
            polish.append(QStringLiteral("%1 („%2”)").arg(entry.name, entry.text));
            english.append(QStringLiteral("%1 (“%2”)").arg(entry.name, entry.text));
        }
    }
    // What the user can opt out of falls back to off, never to on: the words say so.
    Texts texts{QStringLiteral("Niektórych ustawień z pliku %1 nie dało się użyć: %2. Pacefire przyjął dla nich wartości domyślne "
                               "(to, z czego można zrezygnować, pozostaje wyłączone, a „Uruchamiaj z systemem” jest takie, jak wpis "
                               "w autostarcie Windows), a resztę pliku stosuje bez zmian")
                    .arg(file, polish.join(QStringLiteral(", "))),
                QStringLiteral("Some settings in the file %1 could not be used: %2. Pacefire uses their defaults instead (what you "
                               "can opt out of stays off, and “Start with system” is as the Windows startup entry has it) and "
                               "everything else in the file as it stands")
                    .arg(file, english.join(QStringLiteral(", ")))};
    if (!problem.keptAs.isEmpty()) {
        const Texts kept = keptClause(problem);
        texts.polish += QStringLiteral("; ") + kept.polish;
        texts.english += QStringLiteral("; ") + kept.english;
    }
    texts.polish += QLatin1Char('.');
    texts.english += QLatin1Char('.');
    return texts;
}

// A settings file cut short (an editor's save the power cut stopped): what of it is in use, and
// where each setting the cut took comes from. Short enough for a toast, the path whole.
Texts cutTexts(const StateFileProblem &problem)
{
    const QString file = QFileInfo(problem.path).fileName();
    const QString kept = platform::WinPath::shown(problem.keptAs);
    Texts texts{QStringLiteral("Plik %1 był ucięty. Pacefire używa pełnych wierszy sprzed ucięcia, a dla reszty ostatniej dobrej kopii "
                               "lub ustawień domyślnych (to, z czego można zrezygnować, jest wyłączone)")
                    .arg(file),
                QStringLiteral("The file %1 was cut short. Pacefire uses every whole line before the cut and, for the rest, the last good "
                               "copy or the defaults (off for what you can opt out of)")
                    .arg(file)};
    if (!kept.isEmpty()) {
        texts.polish += QStringLiteral("; cały plik zachowano jako %1").arg(kept);
        texts.english += QStringLiteral("; the whole file was kept as %1").arg(kept);
    }
    texts.polish += QLatin1Char('.');
    texts.english += QLatin1Char('.');
    return texts;
}

// The last good copy of the settings could not be written: the settings themselves are on disk,
// and the copy a version behind is gone.
Texts unsavedGoodCopyTexts(const StateFileProblem &problem)
{
    const QString folder = platform::WinPath::shown(QFileInfo(problem.path).path());
    const Texts why = problem.diskFull ? Texts{QStringLiteral(": dysk z folderem %1 jest pełny").arg(folder),
                                               QStringLiteral(": the disk holding %1 is full").arg(folder)}
        : problem.readOnly             ? Texts{QStringLiteral(": dysk z folderem %1 jest tylko do odczytu").arg(folder),
                                               QStringLiteral(": the disk holding %1 is read-only").arg(folder)}
                                       : Texts{};
    return {QStringLiteral("Nie udało się zapisać ostatniej dobrej kopii ustawień (settings.ini.good)%1; same ustawienia są zapisane w "
                           "pliku settings.ini.")
                .arg(why.polish),
            QStringLiteral("The last good copy of the settings (settings.ini.good) could not be saved%1; the settings themselves are "
                           "saved in settings.ini.")
                .arg(why.english)};
}

// What the user is told of a problem, in both languages.
Texts problemTexts(const StateFileProblem &problem)
{
    const QString file = QFileInfo(problem.path).fileName();
    const FileLabel label = labelOf(problem.path);
    const bool store = isSnapshotStore(problem.path);
    // Only the snapshot store's journals are appended to ahead of a change.
    if (problem.kind == StateFileProblem::Interrupted) {
        return {QStringLiteral("Pacefire został zamknięty podczas dopisywania do zapisu poprzednich wartości (%1). Zmiany, "
                               "której dotyczył ostatni wpis, nie wprowadzono, więc nic nie przepadło.")
                    .arg(file),
                QStringLiteral("Pacefire was closed while it was adding to the record of previous values (%1). The change its "
                               "last entry was for was never made, so nothing was lost.")
                    .arg(file)};
    }
    if (problem.kind == StateFileProblem::SaveFailed && file == QLatin1String("settings.ini.good"))
        return unsavedGoodCopyTexts(problem);
    if (problem.kind == StateFileProblem::SaveFailed && problem.diskFull) {
        // Nothing is damaged: freeing space mends it.
        const QString folder = platform::WinPath::shown(QFileInfo(problem.path).path());
        if (store) {
            return {QStringLiteral("Nie udało się zachować zapisu poprzednich wartości (%1): dysk z folderem %2 jest pełny, więc Pacefire nie "
                                   "wprowadzi zmian, których nie mógłby cofnąć. Zwolnij miejsce na dysku.")
                        .arg(file, folder),
                    QStringLiteral("The record of previous values (%1) could not be saved: the disk holding %2 is full, so Pacefire makes "
                                   "no change it could not undo. Free some space on the disk.")
                        .arg(file, folder)};
        }
        if (isWriteAhead(problem.path)) {
            return {QStringLiteral("Nie udało się zapisać pliku %1 (%2): dysk z folderem %3 jest pełny, więc Pacefire nie wprowadzi zmian, "
                                   "których ten zapis musi strzec. Zwolnij miejsce na dysku.")
                        .arg(file, label.polish, folder),
                    QStringLiteral("The file %1 (%2) could not be saved: the disk holding %3 is full, so Pacefire makes no change this "
                                   "record must protect. Free some space on the disk.")
                        .arg(file, label.english, folder)};
        }
        return {QStringLiteral("Nie udało się zapisać pliku %1 (%2): dysk z folderem %3 jest pełny. Zwolnij miejsce na dysku, bo zmiany w "
                               "tej części mogą przepaść po zamknięciu Pacefire.")
                    .arg(file, label.polish, folder),
                QStringLiteral("The file %1 (%2) could not be saved: the disk holding %3 is full. Free some space on the disk, or changes "
                               "to that part may be lost when Pacefire closes.")
                    .arg(file, label.english, folder)};
    }
    if (problem.kind == StateFileProblem::SaveFailed && (problem.readOnly || problem.denied)) {
        const QString folder = platform::WinPath::shown(QFileInfo(problem.path).path());
        const Texts why = problem.readOnly
            ? Texts{QStringLiteral("dysk z folderem %1 jest tylko do odczytu").arg(folder), QStringLiteral("the disk holding %1 is read-only").arg(folder)}
            : Texts{QStringLiteral("Pacefire nie ma prawa zapisu w folderze %1").arg(folder),
                    QStringLiteral("Pacefire is not allowed to write in %1").arg(folder)};
        if (store || isWriteAhead(problem.path)) {
            return {QStringLiteral("Nie udało się zapisać pliku %1 (%2): %3, więc Pacefire nie wprowadzi zmian, których ten zapis musi "
                                   "strzec.")
                        .arg(file, store ? QStringLiteral("zapis poprzednich wartości") : label.polish, why.polish),
                    QStringLiteral("The file %1 (%2) could not be saved: %3, so Pacefire makes no change this record must protect.")
                        .arg(file, store ? QStringLiteral("record of previous values") : label.english, why.english)};
        }
        return {QStringLiteral("Nie udało się zapisać pliku %1 (%2): %3. Zmiany w tej części mogą przepaść po zamknięciu Pacefire.")
                    .arg(file, label.polish, why.polish),
                QStringLiteral("The file %1 (%2) could not be saved: %3. Changes to that part may be lost when Pacefire closes.")
                    .arg(file, label.english, why.english)};
    }
    if (problem.kind == StateFileProblem::SaveFailed) {
        if (store) {
            return {QStringLiteral("Nie udało się zachować zapisu poprzednich wartości (%1), więc Pacefire nie wprowadzi zmian, "
                                   "których nie mógłby cofnąć.")
                        .arg(file),
                    QStringLiteral("The record of previous values (%1) could not be saved, so Pacefire makes no change it could "
                                   "not undo.")
                        .arg(file)};
        }
        return {QStringLiteral("Nie udało się zapisać pliku %1 (%2). Zmiany w tej części mogą przepaść po zamknięciu Pacefire.")
                    .arg(file, label.polish),
                QStringLiteral("The file %1 (%2) could not be saved. Changes to that part may be lost when Pacefire closes.")
                    .arg(file, label.english)};
    }
    if (problem.cutShort)
        return cutTexts(problem);
    if (!problem.unusable.isEmpty())
        return unusableTexts(problem);
    const Texts kept = keptClause(problem);
    if (problem.stillInPlace) {
        // A file of the Windows the program runs on: Windows itself cannot read it.
        return {QStringLiteral("Windows nie może odczytać pliku %1 (%2), więc nie odpowiada na pytania o to, co w nim jest, a Pacefire "
                               "niczego tam nie zmienia, dopóki plik nie zostanie naprawiony; %3.")
                    .arg(file, label.polish, kept.polish),
                QStringLiteral("Windows cannot read the file %1 (%2), so it answers no question about what it holds, and Pacefire "
                               "changes nothing there until the file is mended; %3.")
                    .arg(file, label.english, kept.english)};
    }
    if (store && problem.nothingLost) {
        return {QStringLiteral("Plik zapisu poprzednich wartości, dzięki któremu Pacefire cofa swoje zmiany, był uszkodzony (%1), ale "
                               "inna kopia zawierała wszystko, co w nim było, więc nic nie przepadło; %2.")
                    .arg(file, kept.polish),
                QStringLiteral("A file of the record of previous values that Pacefire needs to undo its changes was damaged (%1), but "
                               "another copy held everything in it, so nothing was lost; %2.")
                    .arg(file, kept.english)};
    }
    if (problem.nothingLost) {
        return {QStringLiteral("Plik %1 (%2) był uszkodzony. Pacefire używa jego ostatniej dobrej kopii, więc nic nie przepadło; %3.")
                    .arg(file, label.polish, kept.polish),
                QStringLiteral("The file %1 (%2) was damaged. Pacefire uses its last good copy, so nothing was lost; %3.")
                    .arg(file, label.english, kept.english)};
    }
    if (store) {
        return {QStringLiteral("Zapis poprzednich wartości, dzięki któremu Pacefire cofa swoje zmiany, był uszkodzony (%1). "
                               "Pacefire odzyskał z niego wszystko, co dało się odczytać; %2. Zmiany, których poprzednich wartości "
                               "nie odzyskano, cofniesz tylko punktem przywracania systemu Windows.")
                    .arg(file, kept.polish),
                QStringLiteral("The record of previous values that Pacefire needs to undo its changes was damaged (%1). Pacefire "
                               "recovered everything that could still be read; %2. Changes whose previous values were not "
                               "recovered can only be taken back with a Windows restore point.")
                    .arg(file, kept.english)};
    }
    const QString polishOutcome = label.polishOutcome.isEmpty() ? QStringLiteral("więc Pacefire zaczyna tę część od nowa") : label.polishOutcome;
    const QString englishOutcome = label.englishOutcome.isEmpty() ? QStringLiteral("so Pacefire starts that part afresh") : label.englishOutcome;
    switch (problem.kind) {
    case StateFileProblem::TooLarge:
        if (!label.englishOutcome.isEmpty()) {
            return {QStringLiteral("Plik %1 (%2) jest o wiele większy, niż może być, i nie został wczytany, %3; %4.")
                        .arg(file, label.polish, polishOutcome, kept.polish),
                    QStringLiteral("The file %1 (%2) is far larger than it can be and was not read, %3; %4.")
                        .arg(file, label.english, englishOutcome, kept.english)};
        }
        return {QStringLiteral("Plik %1 (%2) jest o wiele większy, niż może być, więc Pacefire go nie wczytał i zaczyna tę część "
                               "od nowa; %3.")
                    .arg(file, label.polish, kept.polish),
                QStringLiteral("The file %1 (%2) is far larger than it can be, so Pacefire did not read it and starts that part "
                               "afresh; %3.")
                    .arg(file, label.english, kept.english)};
    case StateFileProblem::PartlyDamaged:
        return {QStringLiteral("Plik %1 (%2) był częściowo uszkodzony. Pacefire używa tego, co dało się odczytać; %3.")
                    .arg(file, label.polish, kept.polish),
                QStringLiteral("The file %1 (%2) was partly damaged. Pacefire uses what could still be read; %3.")
                    .arg(file, label.english, kept.english)};
    default:
        return {QStringLiteral("Nie udało się odczytać pliku %1 (%2), %3; %4.").arg(file, label.polish, polishOutcome, kept.polish),
                QStringLiteral("The file %1 (%2) could not be read, %3; %4.").arg(file, label.english, englishOutcome, kept.english)};
    }
}

} // namespace

StateFileReporter Backend::stateFileReporter()
{
    return [this](const StateFileProblem &problem) {
        // A report may come from a worker changing the snapshot store: it is told on this thread.
        if (QThread::currentThread() != thread()) {
            QMetaObject::invokeMethod(this, [this, problem] { tellStateFileProblem(problem); }, Qt::QueuedConnection);
            return;
        }
        // While the constructor runs, the members that tell (the audit log) may not exist yet.
        // The settings it could not use are told in one message, however many readers met them.
        if (!m_constructed) {
            for (StateFileProblem &pending : m_stateFileProblemsPending) {
                if (!problem.unusable.isEmpty() && !pending.unusable.isEmpty() && pending.path == problem.path) {
                    for (const StateFileProblem::Entry &entry : problem.unusable) {
                        if (!pending.unusable.contains(entry))
                            pending.unusable.append(entry);
                    }
                    pending.detail += QStringLiteral("; ") + problem.detail;
                    if (pending.keptAs.isEmpty())
                        pending.keptAs = problem.keptAs;
                    return;
                }
            }
            m_stateFileProblemsPending.append(problem);
            return;
        }
        tellStateFileProblem(problem);
    };
}

void Backend::tellPendingStateFileProblems()
{
    const QList<StateFileProblem> pending = std::exchange(m_stateFileProblemsPending, {});
    for (const StateFileProblem &problem : pending)
        tellStateFileProblem(problem);
}

void Backend::tellStateFileProblem(const StateFileProblem &reported)
{
    StateFileProblem problem = reported;
    const QString told = QStringLiteral("%1|%2").arg(int(problem.kind)).arg(problem.path);
    // A failed save is not told once for good: its keeper reports it once until the file is
    // saved again, so each report is the failure come back, and its cause decides below.
    if (problem.kind != StateFileProblem::SaveFailed && problem.unusable.isEmpty()) {
        if (m_stateFileProblemsTold.contains(told))
            return;
        m_stateFileProblemsTold.insert(told);
    } else if (!problem.unusable.isEmpty()) {
        // Each setting that could not be used is told once, whenever it is met.
        problem.unusable.removeIf([&](const StateFileProblem::Entry &entry) {
            const QString key = told + QLatin1Char('|') + entry.name + QLatin1Char('|') + entry.text;
            if (m_stateFileProblemsTold.contains(key))
                return true;
            m_stateFileProblemsTold.insert(key);
            return false;
        });
        if (problem.unusable.isEmpty())
            return;
    }

    const Texts texts = problemTexts(problem);
    appendStateFileRecord(QStringLiteral("%1 | %2 | %3 (%4)").arg(texts.polish, texts.english, problem.detail, platform::WinPath::shown(problem.path)));
    if (problem.kind == StateFileProblem::SaveFailed) {
        // A save fails for a cause the action that wrote the file meets too, and tells as what it
        // means for its change: the cause is told once, by the action when it does.
        const UnsavedRecordText::Cause cause = problem.diskFull ? UnsavedRecordText::Cause::DiskFull
            : problem.readOnly                                  ? UnsavedRecordText::Cause::ReadOnly
            : problem.denied                                    ? UnsavedRecordText::Cause::Denied
                                                                : UnsavedRecordText::Cause::Other;
        const QString key = UnsavedRecordText::causeKey(cause, QFileInfo(problem.path).path());
        const CauseNotices::Verdict verdict = m_causes->report(key, problem, systemChangeRunning());
        queueCausesAtRest();
        if (verdict != CauseNotices::Verdict::Tell)
            return;
    }
    postStateFileProblem(problem);
}

void Backend::postStateFileProblem(const StateFileProblem &problem)
{
    const Texts texts = problemTexts(problem);
    // Posted, so that a problem met at start reaches the window once it shows.
    const QString type = problem.kind == StateFileProblem::SaveFailed  ? QStringLiteral("error")
        : problem.kind == StateFileProblem::Interrupted                 ? QStringLiteral("notice")
                                                                        : QStringLiteral("warning");
    QMetaObject::invokeMethod(this, [this, texts, type] { notifyUser(texts.polish, texts.english, type); }, Qt::QueuedConnection);
}

void Backend::queueCausesAtRest()
{
    if (m_causesAtRestQueued || (!m_causes->holding() && !m_causes->unsealed()))
        return;
    m_causesAtRestQueued = true;
    // After the handler that ended the action: its own message comes first and takes the cause,
    // and the writes it asked for on its way out are among those the seal waits for.
    QMetaObject::invokeMethod(this, [this] { tellCausesAtRest(); }, Qt::QueuedConnection);
}

void Backend::tellCausesAtRest()
{
    m_causesAtRestQueued = false;
    // The end of the action brings this back (updateSystemChangeRunning).
    if (systemChangeRunning())
        return;
    for (const StateFileProblem &problem : m_causes->takeHeld())
        postStateFileProblem(problem);
    if (m_causes->unsealed())
        sealCauses();
}

void Backend::sealCauses()
{
    const quint64 mark = m_causes->seal();
    // Behind every write asked for so far, the snapshot store's settling included: what those
    // meet is the cause just told, and only what is asked for after it can tell it anew.
    const auto afterTheWrites = [this, mark, folder = appDataDir()] {
        StateFileWriter::instance().run(folder, [](QString *) { return true; }, [this, mark](const StateFileWriter::Outcome &) {
            QMetaObject::invokeMethod(this, [this, mark] { m_causes->settled(mark); }, Qt::QueuedConnection);
        });
    };
    m_snapshotSettles.removeIf([](const QFuture<void> &settle) { return settle.isFinished(); });
    if (m_snapshotSettles.isEmpty()) {
        afterTheWrites();
        return;
    }
    m_snapshotSettles.append(QtConcurrent::run([settles = m_snapshotSettles, afterTheWrites] {
        for (QFuture<void> settle : settles)
            settle.waitForFinished();
        afterTheWrites();
    }));
}

void Backend::claimCause(const QString &cause)
{
    m_causes->claim(cause);
    queueCausesAtRest();
}

bool Backend::notifyCause(const QString &cause, const QString &polish, const QString &english, const QString &type)
{
    if (!m_causes->claim(cause))
        return false;
    queueCausesAtRest();
    notifyUser(polish, english, type);
    return true;
}

void Backend::settleSnapshotStore()
{
    m_snapshotSettles.removeIf([](const QFuture<void> &settle) { return settle.isFinished(); });
    PlaybookEngine *engine = &this->engine();
    m_snapshotSettles.append(QtConcurrent::run([engine] { engine->settleSnapshots(); }));
}

void Backend::settleSnapshotStoreNow()
{
    for (QFuture<void> &settle : m_snapshotSettles)
        settle.waitForFinished();
    m_snapshotSettles.clear();
    engine().settleSnapshots();
    // Everything asked of the ordered writer reaches the disk before the program goes.
    StateFileWriter::instance().flush();
}

void Backend::appendStateFileRecord(const QString &message)
{
    qWarning("Backend: %s", qPrintable(message));
    // The record outlives the notification even with the audit log off. It is written whole:
    // the paths in it are what the user will look for.
    writeAuditLine(QStringLiteral("state-file"), message, true);
}

QString Backend::prepareSettingsFile()
{
    // The first thing the program does: from here on, what any keeper without a reporter of its
    // own meets (the settings store, the simulated machine's files, files read in passing) is
    // told too.
    s_processReporterOwner = this;
    StateFile::setProcessReporter(stateFileReporter());
    return QDir(appDataDir()).filePath(QStringLiteral("settings.ini"));
}

void Backend::checkSettingsFile()
{
    // The store writes every change through the ordered writer and tells of a write that fails.
    settings().sync();
}
