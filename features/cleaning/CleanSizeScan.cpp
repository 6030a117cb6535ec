#include "features/cleaning/CleanSizeScan.h"

#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanLocations.h"
#include "features/cleaning/CleanTargetSets.h"
#include "features/cleaning/DeleteTree.h"
#include "features/cleaning/GpuDriverFingerprint.h"
#include "features/cleaning/OldDownloads.h"
#include "platform/Machine.h"
#include "platform/RecycleBin.h"

#include <QSet>

namespace {

constexpr double kMegabyte = 1048576.0;

CleanLocation pseudoLocation(const QString &path)
{
    CleanLocation location;
    location.path = path;
    return location;
}

double recycleBinMb()
{
    qint64 bytes = 0;
    qint64 items = 0;
    if (!platform::hresult::succeeded(platform::recycleBin().query(QString(), &bytes, &items)))
        return 0.0;
    return double(bytes) / kMegabyte;
}

double oldDownloadsMb()
{
    qint64 bytes = 0;
    for (const DownloadFile &file : oldDownloads())
        bytes += file.size;
    return double(bytes) / kMegabyte;
}

QList<CleanLocation> selected(const QStringList &names, const QHash<QString, QList<CleanLocation>> &itemLocations, bool downloads)
{
    QList<CleanLocation> out;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        for (const CleanLocation &location : itemLocations.value(name)) {
            if ((location.path == kDownloadsLocation) == downloads)
                out.append(location);
        }
    }
    return out;
}

} // namespace

CleanScanResult scanCleanSizes(bool elevated, const std::atomic<bool> *cancel)
{
    CleanScanResult result;
    QSet<QString> deniedKeys;
    const auto &table = cleanCatalogueTable();
    for (auto item = table.cbegin(); item != table.cend(); ++item) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        const QString &name = item.key();
        const QString &action = item->action;
        if (action == QLatin1String("recycleBin") || action == QLatin1String("downloads")) {
            const bool bin = action == QLatin1String("recycleBin");
            const CleanLocation location = pseudoLocation(bin ? kRecycleBinLocation : kDownloadsLocation);
            const double mb = bin ? recycleBinMb() : oldDownloadsMb();
            result.locationSizes.insert(locationKey(location), mb);
            result.itemLocations.insert(name, {location});
            result.sizes.insert(name, mb);
            continue;
        }
        if (action == QLatin1String("runHistory") || action == QLatin1String("dns")) {
            result.sizes.insert(name, 0.0);
            continue;
        }
        bool adminBlocked = false;
        bool measurable = false;
        QList<CleanLocation> kept;
        for (const CleanLocation &location : cleanLocationsFor(name)) {
            if (location.needsAdmin && !elevated) {
                adminBlocked = true;
                continue;
            }
            const QString key = locationKey(location);
            if (!result.locationSizes.contains(key)) {
                const DeleteTreeResult walk = deleteTree({location.path}, deleteTreeOptionsFor(location, cancel), false);
                if (walk.cancelled) {
                    result.cancelled = true;
                    return result;
                }
                result.locationSizes.insert(key, double(walk.bytes) / kMegabyte);
                if (walk.rootDenied > 0)
                    deniedKeys.insert(key);
            }
            if (!measurable)
                measurable = !deniedKeys.contains(key);
            kept.append(location);
        }
        result.itemLocations.insert(name, kept);
        if (!kept.isEmpty()) {
            if (measurable)
                result.sizes.insert(name, uniqueLocationsMb(kept, &result.locationSizes));
        } else if (!adminBlocked) {
            result.sizes.insert(name, 0.0);
        }
    }
    result.gpuDriver = gpuDriverFingerprint();
    return result;
}

double cleanSelectionMb(const QStringList &names, const QHash<QString, QList<CleanLocation>> &itemLocations,
                        const QHash<QString, double> &locationSizes)
{
    return uniqueLocationsMb(selected(names, itemLocations, false), &locationSizes);
}

double cleanSelectionTrashMb(const QStringList &names, const QHash<QString, QList<CleanLocation>> &itemLocations,
                             const QHash<QString, double> &locationSizes)
{
    return uniqueLocationsMb(selected(names, itemLocations, true), &locationSizes);
}
