// Undo in three scopes.
// Placeholder until undo lands: nothing is undone yet.

#include "features/core/Backend.h"

void Backend::undoLastOptimization()
{
}

void Backend::undoAdvancedOptimization()
{
    if (warnIfExternalWorkRunning() || warnIfSystemChangeRunning() || (m_powerPlanBusy && warnIfSystemBusy(false)))
        return;
    if (!isAdmin()) {
        emit adminRequired(QStringLiteral("undoAdvancedOptimization"));
        return;
    }
    notifyUser(QStringLiteral("Nie ma zmian zaawansowanych do cofnięcia."), QStringLiteral("There are no advanced changes to undo."),
               QStringLiteral("notice"));
    refreshUndoState();
}

void Backend::startUndo(const QList<PlaybookTweak> &, UndoScope, const QStringList &, const QList<std::pair<QString, QStringList>> &)
{
}

void Backend::finishUndo(UndoScope)
{
}

QString Backend::undoChangeNames(const QStringList &, bool) const
{
    return {};
}

void Backend::settleUndoneTweaks(const QStringList &, bool, bool)
{
}
