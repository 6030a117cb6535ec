#pragma once

#include <QString>
#include <QStringList>

// Whether a cleaning item (by its Polish display name) may run in a scheduled, unattended
// cleaning.
bool isUnattendedCleanItem(const QString &name);

// Moves the marker "__initialized__" and the keys that name no cleaning item to the end of the
// range and returns the new end; the caller erases the rest.
QStringList::iterator dropUnknownCleanKeys(QStringList::iterator first, QStringList::iterator last);
