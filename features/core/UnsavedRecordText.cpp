#include "features/core/UnsavedRecordText.h"

#include "platform/Machine.h"
#include "platform/Volumes.h"
#include "platform/WinPath.h"

#include <QDir>

namespace {

UnsavedRecordText::Words why(const QString &localFolder, const UnsavedRecordText::Words &record, UnsavedRecordText::Cause cause)
{
    const QString folder = UnsavedRecordText::shownFolder(localFolder);
    switch (cause) {
    case UnsavedRecordText::Cause::DiskFull:
        return {QStringLiteral("dysk z folderem %1 jest pełny, więc Pacefire nie mógł zapisać %2").arg(folder, record.polish),
                QStringLiteral("the disk holding %1 is full, so Pacefire could not save the %2").arg(folder, record.english)};
    case UnsavedRecordText::Cause::ReadOnly:
        return {QStringLiteral("dysk z folderem %1 jest tylko do odczytu, więc Pacefire nie mógł zapisać %2").arg(folder, record.polish),
                QStringLiteral("the disk holding %1 is read-only, so Pacefire could not save the %2").arg(folder, record.english)};
    case UnsavedRecordText::Cause::Denied:
        return {QStringLiteral("Pacefire nie ma prawa zapisu w folderze %1, więc nie mógł zapisać %2").arg(folder, record.polish),
                QStringLiteral("Pacefire is not allowed to write in %1, so it could not save the %2").arg(folder, record.english)};
    case UnsavedRecordText::Cause::Other:
        break;
    }
    return {QStringLiteral("Pacefire nie mógł zapisać %1 w folderze %2").arg(record.polish, folder),
            QStringLiteral("Pacefire could not save the %1 in %2").arg(record.english, folder)};
}

// What mends the cause, as the end of a refusal.
UnsavedRecordText::Words remedy(UnsavedRecordText::Cause cause)
{
    switch (cause) {
    case UnsavedRecordText::Cause::DiskFull:
        return {QStringLiteral("Zwolnij miejsce na dysku i spróbuj ponownie."), QStringLiteral("Free some space on the disk and try again.")};
    case UnsavedRecordText::Cause::ReadOnly:
    case UnsavedRecordText::Cause::Denied:
        return {QStringLiteral("Pozwól na zapis w tym folderze i spróbuj ponownie."),
                QStringLiteral("Allow writing to that folder and try again.")};
    case UnsavedRecordText::Cause::Other:
        break;
    }
    return {QStringLiteral("Spróbuj ponownie."), QStringLiteral("Try again.")};
}

} // namespace

UnsavedRecordText::Cause UnsavedRecordText::causeOf(const StateFileWriter::Outcome &outcome)
{
    if (outcome.diskFull)
        return Cause::DiskFull;
    if (outcome.readOnly)
        return Cause::ReadOnly;
    if (outcome.denied)
        return Cause::Denied;
    return Cause::Other;
}

QString UnsavedRecordText::shownFolder(const QString &localFolder)
{
    return platform::WinPath::shown(localFolder);
}

QString UnsavedRecordText::causeKey(Cause cause, const QString &localFolder)
{
    const QString folder = QDir::cleanPath(localFolder);
    QString disk = folder;
    if (platform::Machine::isInstalled()) {
        QString root;
        if (platform::volumes().volumePathName(folder, &root) == 0 && !root.isEmpty())
            disk = root;
    }
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("diskFull|") + disk.toLower();
    case Cause::ReadOnly:
        return QStringLiteral("readOnly|") + disk.toLower();
    case Cause::Denied:
        return QStringLiteral("denied|") + folder;
    case Cause::Other:
        break;
    }
    return QStringLiteral("unsaved|") + folder;
}

UnsavedRecordText UnsavedRecordText::refused(const QString &localFolder, const Words &record, Cause cause)
{
    const UnsavedRecordText::Words reason = why(localFolder, record, cause);
    const Words mend = remedy(cause);
    return {QStringLiteral("Nic nie zmieniono: %1. %2").arg(reason.polish, mend.polish),
            QStringLiteral("Nothing was changed: %1. %2").arg(reason.english, mend.english), causeKey(cause, localFolder)};
}

UnsavedRecordText UnsavedRecordText::stopped(const QString &localFolder, const Words &record, Cause cause, const Words &undo)
{
    const UnsavedRecordText::Words reason = why(localFolder, record, cause);
    UnsavedRecordText text{QStringLiteral("Zatrzymano: %1, i nie wprowadził dalszych zmian.").arg(reason.polish),
                           QStringLiteral("Stopped: %1, and made no further change.").arg(reason.english), causeKey(cause, localFolder)};
    if (!undo.english.isEmpty()) {
        switch (cause) {
        case Cause::DiskFull:
            text.polish += QStringLiteral(" To, co zdążył zmienić, cofniesz przyciskiem %1, gdy zwolnisz miejsce na dysku.").arg(undo.polish);
            text.english += QStringLiteral(" What it changed so far can be undone with %1 once you free some space.").arg(undo.english);
            break;
        case Cause::ReadOnly:
        case Cause::Denied:
            text.polish += QStringLiteral(" To, co zdążył zmienić, cofniesz przyciskiem %1, gdy pozwolisz na zapis w tym folderze.").arg(undo.polish);
            text.english += QStringLiteral(" What it changed so far can be undone with %1 once writing to that folder is allowed.").arg(undo.english);
            break;
        case Cause::Other:
            text.polish += QStringLiteral(" To, co zdążył zmienić, cofniesz przyciskiem %1.").arg(undo.polish);
            text.english += QStringLiteral(" What it changed so far can be undone with %1.").arg(undo.english);
            break;
        }
    }
    return text;
}
