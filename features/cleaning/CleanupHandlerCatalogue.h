#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Which Windows Disk Cleanup handlers the program offers: those it knows, that Windows has
// registered, and that its own cleaning does not already cover.
struct KnownHandler
{
    QString key; // the handler's subkey under VolumeCaches
    QString id; // the program's id, also the stem of the handler's texts on the cleaning page
    QString icon;
    qint32 risk = 0; // 0 safe (preselected), 1 caution, 2 danger
};

// The handlers the program knows, in the order it offers them.
const QList<KnownHandler> &knownHandlers();
// Handlers never offered, by lower-cased key, with the program's own cleaning item that covers
// each ("dism" for the component-store cleanup of the cleaning page).
const QHash<QString, QString> &coveredHandlers();
// One row of that table: the key read as Latin-1 and lower-cased, the item as UTF-8; a key met
// again in any letter case takes the new item.
void addHandlerExclusion(QHash<QString, QString> &exclusions, const char *key, const char *coveringItem);
// The known handlers whose keys are among the installed subkey names (blanks around a name and
// letter case do not matter), in the table's order, never a covered one nor "User file versions".
QList<KnownHandler> listCleanupHandlers(const QStringList &installedNames);

// "ready" and "unknown": only an item in one of them can be purged and counts in a selection.
bool isSelectableState(const QString &state);
// What a scan can leave an item in: "ready", "unknown", "empty", "needsAdmin", "failed",
// "cancelled", "timeout".
bool isScanOutcomeState(const QString &state);

// The application's settings file, where the service keeps its card's fold state.
QString windowsCleanupSettingsPath();
