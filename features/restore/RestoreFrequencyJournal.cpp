#include "features/restore/RestoreFrequencyJournal.h"

#include "features/core/AppPaths.h"

#include <QDir>

QString restoreFrequencyJournalPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("restore_frequency_journal.json"));
}

bool revertRestoreFrequencyJournal(const QString &)
{
    // Placeholder until restore points land: no journal is written yet, so none is reverted.
    return false;
}
