#include "features/cleaning/OldDownloads.h"

#include "features/cleaning/ReparsePointGuard.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/Win32Error.h"

#include <QDateTime>
#include <QDir>
#include <QSet>

namespace {

constexpr int kOldDays = 30;

const QSet<QString> &unfinishedExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("crdownload"), QStringLiteral("part"), QStringLiteral("partial"), QStringLiteral("download"),
        QStringLiteral("tmp"), QStringLiteral("!qb"), QStringLiteral("opdownload"), QStringLiteral("!ut"),
        QStringLiteral("bc!"), QStringLiteral("aria2"), QStringLiteral("filepart"), QStringLiteral("xltd"),
    };
    return extensions;
}

} // namespace

QString downloadsDir()
{
    const QString known = QDir::fromNativeSeparators(platform::systemInfo().knownFolder(platform::KnownFolder::Downloads));
    if (!known.isEmpty())
        return known;
    return QDir::fromNativeSeparators(platform::systemInfo().knownFolder(platform::KnownFolder::UserProfile)) + QStringLiteral("/Downloads");
}

QList<DownloadFile> oldDownloads()
{
    QList<DownloadFile> out;
    const QString folder = downloadsDir();
    bool isDirectory = false;
    if (pathCrossesReparsePoint(folder, &isDirectory) != ReparseCheck::Clear || !isDirectory)
        return out;
    QList<platform::FileEntry> entries;
    if (platform::files().list(folder, &entries) != platform::win32::Success)
        return out;
    const qint64 cutoff = platform::fileTimeOf(platform::clock().currentDateTimeUtc().addDays(-kOldDays));
    using namespace platform::FileAttribute;
    for (const platform::FileEntry &entry : entries) {
        if (entry.attributes & (Directory | ReparsePoint | System | Device))
            continue;
        const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && unfinishedExtensions().contains(entry.name.mid(dot + 1).toLower()))
            continue;
        if (entry.name.startsWith(QLatin1String("~$")) || entry.name.compare(QLatin1String("desktop.ini"), Qt::CaseInsensitive) == 0)
            continue;
        if (entry.lastWriteTime == 0 || entry.lastWriteTime >= cutoff)
            continue;
        if (entry.creationTime != 0 && entry.creationTime >= cutoff)
            continue;
        out.append({folder + QLatin1Char('/') + entry.name, entry.size});
    }
    return out;
}
