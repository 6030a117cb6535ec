#pragma once

#include "platform/statefile/StateFile.h"

#include <QList>
#include <QSet>
#include <QString>

// One message per cause in an action. A full disk meets every file an action writes: the
// action's own message says what it means for the change (nothing was changed, the run stopped)
// and the reports of the files it wrote on the way (a settings file, a log, the record it
// refused for) are the same cause over again. So within an action, from the change that starts
// while nothing else runs to the next one, a cause is told once: the action's own message takes
// it, and the reports of the files' keepers wait while the action runs and are told (one per
// cause) only when the action ended without telling it. Causes are keys
// (UnsavedRecordText::causeKey). Not thread-safe: the GUI thread's.
//
// Outside an action a cause is told again when it comes back: a full disk told at rest, space
// freed and the disk full again an hour later is news. What is not news is the report of a write
// that met the cause together with the one told: the writes asked for until the cause was told
// (or until the action that told it ended) still land afterwards. So the causes told are
// sealed at that moment (seal()), and forgotten once those writes are done (settled()).
class CauseNotices
{
public:
    enum class Verdict {
        Tell, // no one told the cause in this action yet
        Hold, // an action runs: its own message may tell the cause
        Drop, // told already in this action, or by a write of the same moment
    };

    // A change starts while nothing else runs: what was told before is told again when it comes
    // back, and nothing held is left over.
    void beginAction();
    // The action's own message of a cause: true when it is to be told, the first of that cause in
    // the action. Reports of the cause held meanwhile are dropped.
    bool claim(const QString &cause);
    // A keeper's report of a file that could not be saved for the cause.
    Verdict report(const QString &cause, const StateFileProblem &problem, bool actionRunning);
    // The reports held while the action ran, the first of each cause not told since, in the
    // order they came; each cause counts as told from here on.
    QList<StateFileProblem> takeHeld();
    bool holding() const { return !m_held.isEmpty(); }

    // Whether a cause was told since the last seal.
    bool unsealed() const { return m_unsealed; }
    // Outside an action: the causes told so far are told again for any write asked for after
    // this moment, once settled() is given the mark this returns.
    quint64 seal();
    // The writes asked for until the seal with this mark are done. A later seal, or an action
    // begun since, keeps what was told.
    void settled(quint64 mark);
    // Whether a report held waits to be told, a cause told to be sealed, or a seal for its
    // writes.
    bool settling() const { return holding() || m_unsealed || m_sealPending; }

private:
    struct Held
    {
        QString cause;
        StateFileProblem problem;
    };
    QSet<QString> m_told;
    QList<Held> m_held;
    quint64 m_mark = 0;
    bool m_unsealed = false;
    bool m_sealPending = false;
};
