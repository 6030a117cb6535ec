#include "features/core/UnsavedRecordText.h"

#include "platform/WinPath.h"

namespace {

UnsavedRecordText why(const QString &localFolder, const UnsavedRecordText::Words &record, bool diskFull)
{
    const QString folder = UnsavedRecordText::shownFolder(localFolder);
    if (diskFull) {
        return {QStringLiteral("dysk z folderem %1 jest pełny, więc Pacefire nie mógł zapisać %2").arg(folder, record.polish),
                QStringLiteral("the disk holding %1 is full, so Pacefire could not save the %2").arg(folder, record.english)};
    }
    return {QStringLiteral("Pacefire nie mógł zapisać %1 w folderze %2").arg(record.polish, folder),
            QStringLiteral("Pacefire could not save the %1 in %2").arg(record.english, folder)};
}

} // namespace

QString UnsavedRecordText::shownFolder(const QString &localFolder)
{
    return platform::WinPath::shown(localFolder);
}

UnsavedRecordText UnsavedRecordText::refused(const QString &localFolder, const Words &record, bool diskFull)
{
    const UnsavedRecordText reason = why(localFolder, record, diskFull);
    if (diskFull) {
        return {QStringLiteral("Nic nie zmieniono: %1. Zwolnij miejsce na dysku i spróbuj ponownie.").arg(reason.polish),
                QStringLiteral("Nothing was changed: %1. Free some space on the disk and try again.").arg(reason.english)};
    }
    return {QStringLiteral("Nic nie zmieniono: %1. Spróbuj ponownie.").arg(reason.polish),
            QStringLiteral("Nothing was changed: %1. Try again.").arg(reason.english)};
}

UnsavedRecordText UnsavedRecordText::stopped(const QString &localFolder, const Words &record, bool diskFull, const Words &undo)
{
    const UnsavedRecordText reason = why(localFolder, record, diskFull);
    UnsavedRecordText text{QStringLiteral("Zatrzymano: %1, i nie wprowadził dalszych zmian.").arg(reason.polish),
                           QStringLiteral("Stopped: %1, and made no further change.").arg(reason.english)};
    if (!undo.english.isEmpty()) {
        text.polish += diskFull ? QStringLiteral(" To, co zdążył zmienić, cofniesz przyciskiem %1, gdy zwolnisz miejsce na dysku.").arg(undo.polish)
                                : QStringLiteral(" To, co zdążył zmienić, cofniesz przyciskiem %1.").arg(undo.polish);
        text.english += diskFull ? QStringLiteral(" What it changed so far can be undone with %1 once you free some space.").arg(undo.english)
                                 : QStringLiteral(" What it changed so far can be undone with %1.").arg(undo.english);
    }
    return text;
}
