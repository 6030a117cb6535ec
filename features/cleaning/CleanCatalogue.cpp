#include "features/cleaning/CleanCatalogue.h"

#include <algorithm>

// Placeholder until the cleaning catalogue lands: the two items every scheduled cleaning starts
// with are the only unattended ones, and every saved key counts as known.

bool isUnattendedCleanItem(const QString &name)
{
    return name == QStringLiteral("Pliki tymczasowe") || name == QStringLiteral("Pamięć miniatur");
}

QStringList::iterator dropUnknownCleanKeys(QStringList::iterator first, QStringList::iterator last)
{
    return std::stable_partition(first, last, [](const QString &key) { return key != QLatin1String("__initialized__"); });
}
