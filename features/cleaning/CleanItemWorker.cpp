#include "features/cleaning/CleanItemWorker.h"

#include "features/cleaning/CleanCatalogue.h"
#include "features/cleaning/CleanLocations.h"
#include "features/cleaning/DeleteTree.h"
#include "features/cleaning/DeliveryOptimizationScript.h"
#include "features/cleaning/OldDownloads.h"
#include "features/cleaning/RecycleBinEmpty.h"
#include "features/cleaning/RecycleBinMover.h"
#include "features/cleaning/RecycleBinPolicy.h"
#include "features/cleaning/ReparsePointGuard.h"
#include "features/cleaning/RunHistory.h"
#include "features/core/ProcessProbes.h"
#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"

#include <QFileInfo>
#include <QHash>

#include <utility>

namespace {

constexpr double kMegabyte = 1048576.0;

bool isCancelled(const CleanRunContext &context)
{
    return context.cancel && context.cancel->load();
}

// The browser that owns a folder of a browser item: the first marker its path holds.
QString browserOf(const QString &path)
{
    static const std::pair<const char *, const char *> markers[] = {
        {"/Google/Chrome/", "chrome.exe"},   {"/Microsoft/Edge/", "msedge.exe"},   {"/BraveSoftware/", "brave.exe"},
        {"/Opera Software/", "opera.exe"}, {"/Mozilla/Firefox/", "firefox.exe"},
    };
    const QString normal = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const auto &[marker, exe] : markers) {
        if (normal.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return QLatin1String(exe);
    }
    return {};
}

CleanItemResult cleanLocations(const QString &name, const CleanCatalogueEntry &entry, const CleanRunContext &context)
{
    CleanItemResult result;
    const QList<CleanLocation> locations = cleanLocationsFor(name);
    int processed = 0;
    int linkRoots = 0;
    int browserSkipped = 0;
    // Each browser is asked once per item: a process snapshot is costly.
    QHash<QString, bool> browserRunning;
    for (const CleanLocation &location : locations) {
        if (location.needsAdmin && !context.elevated) {
            ++result.adminPart;
            continue;
        }
        if (entry.perBrowser) {
            const QString browser = browserOf(location.path);
            if (!browser.isEmpty()) {
                if (!browserRunning.contains(browser))
                    browserRunning.insert(browser, anyProcessRunning({browser}));
                if (browserRunning.value(browser)) {
                    ++browserSkipped;
                    continue;
                }
            }
        }
        const DeleteTreeResult walk = deleteTree({location.path}, deleteTreeOptionsFor(location, context.cancel.get()), true);
        result.freedMb += double(walk.bytes) / kMegabyte;
        result.locked += walk.locked;
        result.denied += walk.denied;
        result.links += walk.links + walk.rootLinks;
        if (walk.noRoom != 0 && result.noRoom == 0)
            result.fullFolder = location.path;
        result.noRoom += walk.noRoom;
        ++processed;
        if (walk.rootLinks != 0)
            ++linkRoots;
        if (walk.cancelled) {
            result.cancelled = true;
            break;
        }
    }
    if (processed == 0 && browserSkipped > 0) {
        result.skipKind = QStringLiteral("appOpen");
    } else {
        for (const bool running : std::as_const(browserRunning))
            result.browserOpen += running ? 1 : 0;
    }
    if (processed == 0 && browserSkipped == 0 && result.adminPart != 0) {
        result.skipKind = QStringLiteral("admin");
        result.adminPart = 0;
    }
    if (processed > 0 && linkRoots == processed) {
        result.skipKind = QStringLiteral("rootLink");
        result.links = 0;
    }
    return result;
}

CleanItemResult emptyRecycleBinItem()
{
    CleanItemResult result;
    const RecycleBinEmptyOutcome outcome = emptyRecycleBins();
    result.freedMb = double(outcome.freedBytes) / kMegabyte;
    result.failed = outcome.failed;
    result.detail = outcome.detail;
    return result;
}

// Old downloads only ever go to the Recycle Bin, where the user can take them back: a move that
// does not end there is a failure, never space freed.
CleanItemResult recycleOldDownloads(const CleanRunContext &context)
{
    CleanItemResult result;
    const QString folder = downloadsDir();
    if (QFileInfo(folder).isDir()) {
        bool isDirectory = false;
        if (pathCrossesReparsePoint(folder, &isDirectory) != ReparseCheck::Clear || !isDirectory) {
            result.skipKind = QStringLiteral("rootLink");
            return result;
        }
    }
    const QList<DownloadFile> files = oldDownloads();
    if (files.isEmpty())
        return result;
    const RecycleBinPolicy policy = recycleBinPolicy(folder);
    if (!policy.allowed) {
        result.skipKind = QStringLiteral("noRecycleBin");
        return result;
    }
    qint64 room = policy.freeBytes;
    const auto keptByFullDisk = [&](const DownloadFile &file) {
        if (result.noRoom++ == 0)
            result.fullFolder = QFileInfo(file.path).path();
    };
    QStringList lost;
    QStringList unmoved;
    for (const DownloadFile &file : files) {
        if (isCancelled(context)) {
            result.cancelled = true;
            break;
        }
        if (room >= 0 && file.size > room) {
            // A disk with no room left takes no file into its bin, whatever the bin's size: that
            // is what keeps the file in place, and what freeing space mends first.
            if (policy.diskFull)
                keptByFullDisk(file);
            else
                ++result.tooBigForBin;
            continue;
        }
        long error = 0;
        switch (moveItemToRecycleBin(file.path, nullptr, &error)) {
        case RecycleMove::Recycled:
            result.trashedMb += double(file.size) / kMegabyte;
            if (room >= 0)
                room -= file.size;
            break;
        case RecycleMove::InUse:
            ++result.locked;
            break;
        case RecycleMove::Denied:
            ++result.denied;
            break;
        case RecycleMove::NoRoom:
            // Not in use, and not moved: the disk had no room for the move to the bin.
            keptByFullDisk(file);
            break;
        case RecycleMove::Stayed:
            unmoved.append(QStringLiteral("%1 (error %2)").arg(QFileInfo(file.path).fileName()).arg(error));
            break;
        case RecycleMove::Deleted:
            // Its space is free, but the user cannot take it back: said in the item's note.
            result.freedMb += double(file.size) / kMegabyte;
            lost.append(QFileInfo(file.path).fileName());
            break;
        }
    }
    QStringList details;
    if (!lost.isEmpty())
        details.append(QStringLiteral("not in the Recycle Bin after the move: %1").arg(lost.join(QStringLiteral(", "))));
    if (!unmoved.isEmpty())
        details.append(QStringLiteral("not moved to the Recycle Bin: %1").arg(unmoved.join(QStringLiteral(", "))));
    if (!details.isEmpty()) {
        result.failed = true;
        result.detail = details.join(QStringLiteral("; "));
    }
    return result;
}

CleanItemResult flushDnsCache(const CleanRunContext &context)
{
    CleanItemResult result;
    const ProcessResult run = runProcessBlocking(systemProgramPath(QStringLiteral("ipconfig.exe")), {QStringLiteral("/flushdns")},
                                                 context.dnsFlushTimeoutMs, nullptr);
    if (!run.normalExit || run.exitCode != 0) {
        result.failed = true;
        result.detail = QStringLiteral("ipconfig /flushdns exit %1").arg(run.exitCode);
    }
    return result;
}

CleanItemResult cleanDeliveryOptimization(const QString &name, const CleanRunContext &context)
{
    CleanItemResult result;
    if (!context.elevated) {
        result.skipKind = QStringLiteral("admin");
        return result;
    }
    // The cmdlet says nothing of what it freed: the cache folders are measured around it.
    const QList<CleanLocation> locations = cleanLocationsFor(name);
    const qint64 before = measureLocations(locations);
    const PowerShellResult run =
        runPowerShellBlocking(deliveryOptimizationScript(), context.deliveryOptimizationTimeoutMs, context.cancel.get());
    const bool finished = run.normalExit;
    if (isCancelled(context)) {
        result.cancelled = true;
    } else if (!finished) {
        result.failed = true;
        result.detail = run.outputTooLarge ? run.errorOutput : QStringLiteral("timeout");
    }
    if (finished) {
        if (run.output.contains(QLatin1String("PACEFIRE:unsupported"))) {
            result.skipKind = QStringLiteral("unsupported");
        } else if (run.output.contains(QLatin1String("PACEFIRE:denied"))) {
            ++result.denied;
        } else if (!run.output.contains(QLatin1String("PACEFIRE:ok"))) {
            result.failed = true;
            result.detail = scriptTextHead(run.output + QLatin1Char(' ') + run.errorOutput, 300);
        }
    }
    const qint64 after = measureLocations(locations);
    if (before > after)
        result.freedMb = double(before - after) / kMegabyte;
    return result;
}

} // namespace

qint64 measureLocations(const QList<CleanLocation> &locations)
{
    qint64 bytes = 0;
    for (const CleanLocation &location : locations)
        bytes += deleteTree({location.path}, deleteTreeOptionsFor(location, nullptr), false).bytes;
    return bytes;
}

CleanItemResult cleanOneItem(const QString &name, const CleanRunContext &context)
{
    CleanItemResult result;
    if (isCancelled(context)) {
        result.cancelled = true;
        return result;
    }
    const auto found = cleanCatalogueTable().constFind(name);
    if (found == cleanCatalogueTable().constEnd()) {
        result.skipKind = QStringLiteral("unsupported");
        return result;
    }
    const CleanCatalogueEntry &entry = found.value();
    if (entry.shader && context.gameActive) {
        result.skipKind = QStringLiteral("gameRunning");
        return result;
    }
    if (!entry.blockingProcesses.isEmpty() && anyProcessRunning(entry.blockingProcesses)) {
        result.skipKind = QStringLiteral("appOpen");
        return result;
    }
    if (entry.action == QLatin1String("recycleBin"))
        return emptyRecycleBinItem();
    if (entry.action == QLatin1String("runHistory"))
        return cleanRunHistory();
    if (entry.action == QLatin1String("downloads"))
        return recycleOldDownloads(context);
    if (entry.action == QLatin1String("dns"))
        return flushDnsCache(context);
    if (entry.action == QLatin1String("deliveryOptimization"))
        return cleanDeliveryOptimization(name, context);
    return cleanLocations(name, entry, context);
}
