// What can be undone, as the interface shows it.

#include "features/core/Backend.h"

bool Backend::canUndo() const
{
    return m_canUndo && !changeTaskRunning();
}

bool Backend::canUndoAdvanced() const
{
    return m_canUndoAdvanced && !changeTaskRunning();
}

void Backend::refreshUndoState()
{
    emit undoStateChanged();
}
