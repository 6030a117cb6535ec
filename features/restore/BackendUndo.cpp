// Undo in three scopes: the normal undo of the optimization page, the advanced steps, and the
// last one-click optimization, one job at a time on the thread pool.

#include "features/core/Backend.h"

#include "features/core/BusyRegistry.h"
#include "features/core/AppPaths.h"
#include "features/core/SentenceText.h"
#include "features/core/UnsavedRecordText.h"
#include "features/restore/AdvancedStepChangeKeys.h"
#include "features/restore/UndoJob.h"
#include "playbook/PlaybookEngine.h"
#include "features/restore/RestoreController.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

QString auditCategory(Backend::UndoScope scope)
{
    switch (scope) {
    case Backend::UndoScope::Advanced:
        return QStringLiteral("undo-advanced");
    case Backend::UndoScope::Quick:
        return QStringLiteral("undo-quick");
    case Backend::UndoScope::Normal:
        break;
    }
    return QStringLiteral("undo");
}

} // namespace

void Backend::undoLastOptimization()
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning())
        return;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("undoLastOptimization"));
        return;
    }
    if (!playbookLoaded())
        return;
    QList<PlaybookTweak> tweaks;
    for (const QString &id : engine().snapshottedTweakIds()) {
        if (const PlaybookTweak *tweak = engine().findTweak(id))
            tweaks.append(*tweak);
    }
    const QStringList looseKeys = undoCandidateKeys();
    if (tweaks.isEmpty() && looseKeys.isEmpty()) {
        notifyUser(QStringLiteral("Nie ma zmian Pacefire do cofnięcia."), QStringLiteral("There are no Pacefire changes to undo."),
                   QStringLiteral("notice"));
        refreshUndoState();
        return;
    }
    trackEvent(QStringLiteral("undo_started"), QString());
    startUndo(tweaks, UndoScope::Normal, looseKeys, {});
}

void Backend::undoAdvancedOptimization()
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || (busyRegistry().active(QStringLiteral("powerPlan")) && warnIfSystemBusy(false)))
        return;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("undoAdvancedOptimization"));
        return;
    }
    // Last step first, as they were applied in table order; of each only what an advanced run
    // recorded, never a catalogue tweak's change of the same value.
    const QList<std::pair<QString, QStringList>> steps = advancedUndoEntries(engine(), playbookLoaded());
    if (steps.isEmpty()) {
        notifyUser(QStringLiteral("Nie ma zmian zaawansowanych do cofnięcia."), QStringLiteral("There are no advanced changes to undo."),
                   QStringLiteral("notice"));
        refreshUndoState();
        return;
    }
    trackEvent(QStringLiteral("advanced_undo_started"), QString());
    startUndo({}, UndoScope::Advanced, {}, steps);
}

void Backend::startUndo(const QList<PlaybookTweak> &tweaks, UndoScope scope, const QStringList &orphanKeys,
                        const QList<std::pair<QString, QStringList>> &keyGroups)
{
    m_restore->undoWorking = true;
    refreshUndoState();
    auto *watcher = new QFutureWatcher<UndoOutcome>(this);
    m_restore->undoWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, scope] { finishUndo(scope); });
    watcher->setFuture(QtConcurrent::run(runUndoJob, &engine(), tweaks, orphanKeys, keyGroups));
}

void Backend::finishUndo(UndoScope scope)
{
    const UndoOutcome outcome = m_restore->undoWatcher->result();
    m_restore->undoWatcher->deleteLater();
    m_restore->undoWatcher = nullptr;
    m_restore->undoWorking = false;
    const UnsavedRecordText::Words record{QStringLiteral("zapisu poprzednich wartości"), QStringLiteral("record of previous values")};
    if (outcome.refused) {
        appendAuditLog(auditCategory(scope), QStringLiteral("refused: the record of previous values cannot be saved"));
        refreshUndoState();
        const UnsavedRecordText text = UnsavedRecordText::refused(appDataDir(), record, outcome.diskFull);
        notifyCause(text.cause, text.polish, text.english, QStringLiteral("error"));
        return;
    }
    QString extraCounts;
    if (!outcome.unchanged.isEmpty())
        extraCounts += QStringLiteral(" unchanged=%1").arg(outcome.unchanged.size());
    if (!outcome.targetsGone.isEmpty())
        extraCounts += QStringLiteral(" gone=%1").arg(outcome.targetsGone.size());
    appendAuditLog(auditCategory(scope), QStringLiteral("reverted=%1 failed=%2 restorePointOnly=%3%4 [%5]")
                                             .arg(QString::number(outcome.reverted.size()), QString::number(outcome.failed.size()),
                                                  QString::number(outcome.restorePointOnly.size()), extraCounts,
                                                  outcome.failed.join(QLatin1Char(','))));

    // A change whose values were all in place already, or whose target is gone, is settled like
    // a reverted one: its records are gone.
    const QStringList undone = outcome.reverted + outcome.unchanged + outcome.restorePointOnly + outcome.gone;
    if (scope == UndoScope::Advanced) {
        // The run has been taken back: its failures no longer describe the machine.
        advancedRunUndone();
    } else {
        QStringList names;
        for (const QString &name : undone) {
            // The one-click undo leaves a tweak in the run's lists while a change of it, recorded
            // by a manual optimization, still has a snapshot.
            if (scope == UndoScope::Normal
                || (!name.startsWith(QLatin1String("advanced.")) && playbookLoaded() && !quickChangeHasSnapshots(name))) {
                names.append(name);
            }
        }
        settleUndoneTweaks(names, scope == UndoScope::Normal, outcome.failed.isEmpty());
    }

    pruneQuickKeys();
    rescoreSystemHealth();
    emit systemHealthChanged();
    refreshPlaybookStatusesAfterChange();
    refreshUndoState();
    rebuildQuickResult();
    emit quickOptimizationChanged();

    notifyUndoOutcome(outcome, scope == UndoScope::Advanced);
}

namespace {

// What an undo says stays within some eight lines of the toast's narrow box, 32 characters
// each, so that it reads at a glance: names past this many characters are counted instead.
constexpr qsizetype kUndoMessageRoom = 220;
// Where a sentence takes its list of names.
const QString kNames = QStringLiteral("{names}");

QString joined(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : first + QLatin1Char(' ') + second;
}

} // namespace

void Backend::notifyUndoOutcome(const UndoOutcome &outcome, bool advanced)
{
    // Only values that actually changed back count as reverted.
    const qsizetype reverted = outcome.reverted.size();
    const qsizetype unchanged = outcome.unchanged.size();
    const qsizetype failed = outcome.failed.size();
    const qsizetype pointOnly = outcome.restorePointOnly.size();
    const qsizetype gone = outcome.gone.size();
    const bool targetsGone = !outcome.targetsGone.isEmpty();
    bool tellGone = targetsGone;
    // The changes whose service or task is gone, counted: what follows a sentence that names
    // changes of its own, where their names would not fit.
    const QString goneCountedPolish =
        QStringLiteral("Zmiany usług lub zadań, których już nie ma (%1), nie miały czego przywrócić.").arg(outcome.targetsGone.size());
    const QString goneCountedEnglish =
        QStringLiteral("Changes to a service or task that no longer exists (%1) had nothing left to put back.").arg(outcome.targetsGone.size());
    // A sentence with the names of ids where it says {names}, as many as leave room for what
    // follows it.
    const auto named = [&](const QString &sentence, const QStringList &ids, qsizetype after, bool fullStop) {
        const qsizetype room = kUndoMessageRoom - after - (sentence.size() - kNames.size()) - 1;
        const QString names = undoChangeNames(ids, advanced, room);
        return QString(sentence).replace(kNames, fullStop ? withFullStop(names) : names);
    };
    const qsizetype afterPolish = targetsGone ? goneCountedPolish.size() + 1 : 0;
    const qsizetype afterEnglish = targetsGone ? goneCountedEnglish.size() + 1 : 0;
    // After a sentence that names changes (or the folder of a stopped undo), the gone ones are
    // only counted.
    bool countGone = false;
    QString polish;
    QString english;
    QString type = QStringLiteral("result");
    if (outcome.stopped) {
        // Not a success: the changes not reached, and the one that met the disk, keep their
        // records for an undo once there is room again.
        const QString folder = UnsavedRecordText::shownFolder(appDataDir());
        const QString left = QString::number(failed + outcome.notReached);
        const QString done = QString::number(reverted + unchanged + pointOnly);
        if (outcome.diskFull) {
            polish = QStringLiteral("Cofanie zatrzymano: dysk z folderem %1 jest pełny, więc Pacefire nie mógł zapisać zapisu poprzednich "
                                    "wartości. Cofnięto %2; pozostałe zmiany (%3) zachowują swój zapis i cofniesz je, gdy zwolnisz miejsce "
                                    "na dysku.")
                         .arg(folder, done, left);
            english = QStringLiteral("Undo stopped: the disk holding %1 is full, so Pacefire could not save the record of previous "
                                     "values. %2 taken back; the other changes (%3) keep their record and can be undone once you free "
                                     "some space.")
                          .arg(folder, done, left);
        } else {
            polish = QStringLiteral("Cofanie zatrzymano: Pacefire nie mógł zapisać zapisu poprzednich wartości w folderze %1. Cofnięto %2; "
                                    "pozostałe zmiany (%3) zachowują swój zapis i można spróbować ponownie.")
                         .arg(folder, done, left);
            english = QStringLiteral("Undo stopped: Pacefire could not save the record of previous values in %1. %2 taken back; the "
                                     "other changes (%3) keep their record, so you can try again.")
                          .arg(folder, done, left);
        }
        type = QStringLiteral("error");
        countGone = true;
    } else if (failed == 0 && pointOnly == 0 && reverted == 0 && unchanged == 0 && gone > 0) {
        // Said below, and nothing else happened.
        type = QStringLiteral("notice");
    } else if (failed == 0 && pointOnly == 0 && reverted == 0 && unchanged > 0) {
        polish = QStringLiteral("Niczego nie cofnięto: zapisane zmiany (%1) miały już swoje poprzednie wartości, więc żadna wartość "
                                "się nie zmieniła.")
                     .arg(unchanged);
        english = QStringLiteral("Nothing was changed back: the recorded changes (%1) already had their previous values, so no "
                                 "value changed.")
                      .arg(unchanged);
        type = QStringLiteral("notice");
    } else if (failed == 0 && pointOnly == 0 && unchanged > 0) {
        polish = QStringLiteral("Cofnięto zmiany Pacefire (%1). Kolejne (%2) miały już swoje poprzednie wartości, więc niczego w "
                                "nich nie zmieniono.")
                     .arg(reverted)
                     .arg(unchanged);
        english = QStringLiteral("Pacefire changes reverted (%1). %2 more already had their previous values, so nothing was changed "
                                 "there.")
                      .arg(reverted)
                      .arg(unchanged);
    } else if (failed == 0 && pointOnly == 0) {
        polish = QStringLiteral("Cofnięto zmiany Pacefire (%1).").arg(reverted);
        english = QStringLiteral("Pacefire changes reverted (%1).").arg(reverted);
    } else if (failed == 0) {
        // A list cut short ends in "…", which closes the sentence by itself.
        polish = named(QStringLiteral("Cofnięto %1. Tych zmian nie da się cofnąć automatycznie: %2 Użyj punktu przywracania Windows "
                                      "utworzonego przed nimi.")
                           .arg(QString::number(reverted), kNames),
                       outcome.restorePointOnly, afterPolish, true);
        english = named(QStringLiteral("Reverted %1. These changes cannot be undone automatically: %2 Use the Windows restore point "
                                       "made before them.")
                            .arg(QString::number(reverted), kNames),
                        outcome.restorePointOnly, afterEnglish, true);
        type = QStringLiteral("warning");
        countGone = true;
    } else {
        const QString total = QString::number(reverted + unchanged + failed + pointOnly + gone);
        const QString failedPolish = QStringLiteral("Cofnięto %1 z %2. Nie udało się: %3 Te zmiany nadal mają zapis i można spróbować ponownie.")
                                         .arg(QString::number(reverted), total, kNames);
        const QString failedEnglish = QStringLiteral("Reverted %1 of %2. Failed: %3 These changes keep their record, so you can try again.")
                                          .arg(QString::number(reverted), total, kNames);
        if (pointOnly == 0) {
            polish = named(failedPolish, outcome.failed, afterPolish, true);
            english = named(failedEnglish, outcome.failed, afterEnglish, true);
        } else {
            // A change only the restore point takes back is still in place and its record has
            // ended: this message is the last the user hears of it, so it is named beside the
            // failures, the two lists sharing the room. The changes whose service or task is
            // gone, which ask nothing of the user, are left untold: the toast has no room for
            // them after two lists.
            const auto both = [&](const QString &first, const QString &second) {
                const QString secondShortest = named(second, outcome.restorePointOnly, kUndoMessageRoom, true);
                const QString firstText = named(first, outcome.failed, secondShortest.size() + 1, true);
                return joined(firstText, named(second, outcome.restorePointOnly, firstText.size() + 1, true));
            };
            polish = both(failedPolish, QStringLiteral("Tylko punkt przywracania Windows sprzed zmiany może cofnąć: %1").arg(kNames));
            english = both(failedEnglish, QStringLiteral("Only a Windows restore point made before the change can undo: %1").arg(kNames));
            tellGone = false;
        }
        type = QStringLiteral("warning");
        countGone = true;
    }
    if (tellGone) {
        // No retry could put these back, so the records ended; the user hears why nothing was
        // written there: by name where the message has room for one, else by number.
        const QString goneNamedPolish = QStringLiteral("Dla %1 nie było już czego przywracać: zmieniona usługa lub zadanie zaplanowane "
                                                       "już nie istnieje.")
                                            .arg(kNames);
        const QString goneNamedEnglish = QStringLiteral("Nothing was left to put back for %1: the service or scheduled task it changed "
                                                        "no longer exists.")
                                             .arg(kNames);
        const auto gonePart = [&](const QString &first, const QString &namedSentence, const QString &counted) {
            const qsizetype before = first.isEmpty() ? 0 : first.size() + 1;
            const QString withNames = named(namedSentence, outcome.targetsGone, before, false);
            return joined(first, !countGone && before + withNames.size() <= kUndoMessageRoom ? withNames : counted);
        };
        polish = gonePart(polish, goneNamedPolish, goneCountedPolish);
        english = gonePart(english, goneNamedEnglish, goneCountedEnglish);
    }
    if (outcome.stopped && outcome.diskFull) {
        // The full disk is this message's to tell: the records the undo wrote on the way met it
        // too.
        claimCause(UnsavedRecordText::causeKey(UnsavedRecordText::Cause::DiskFull, appDataDir()));
    }
    notifyUser(polish, english, type);
}

QString Backend::undoChangeNames(const QStringList &ids, bool advancedScope, qsizetype room) const
{
    QStringList names;
    qsizetype length = 0;
    for (const QString &id : ids.mid(0, 3)) {
        QString name;
        if (id.startsWith(QLatin1String("orphan:"))) {
            name = localizedText(QStringLiteral("zmiana z wcześniejszej wersji"), QStringLiteral("change from an earlier version"));
        } else {
            const PlaybookTweak *tweak = advancedScope ? nullptr : engine().findTweak(id);
            name = tweak ? tweak->title : id.mid(id.lastIndexOf(QLatin1Char('.')) + 1);
        }
        const qsizetype added = (names.isEmpty() ? 0 : 2) + name.size();
        const bool more = names.size() + 1 < ids.size();
        if (!names.isEmpty() && length + added + (more ? 1 : 0) > room)
            break;
        names.append(name);
        length += added;
    }
    QString text = names.join(QStringLiteral(", "));
    if (ids.size() > names.size())
        text += QChar(0x2026);
    return text;
}
