// Reads a 200 MB appinfo.vdf (the string-table version, the largest Steam writes today) with the
// leftovers' cache reader, against a plain sequential read of the same file in the same run: once
// walking every record (a wanted install folder, the scan's worst case) and once wanting a few app
// ids only (unwanted records skipped by seeking).

#include "bench/BestOf.h"
#include "features/leftovers/AppInfoCache.h"
#include "tests/support/SteamFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr qint64 targetBytes = 200LL * 1000 * 1000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("appinfo.vdf"));
    {
        SteamFixture::AppInfoWriter writer(0x07564429);
        quint32 id = 10;
        qint64 written = 0;
        while (written < targetBytes) {
            writer.addApp(id, QStringLiteral("Game number %1").arg(id), QStringLiteral("Game Folder %1").arg(id), 40);
            id += 10;
            written += 1400;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(writer.bytes()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const qint64 size = QFileInfo(path).size();

    qint64 checksum = 0;
    const double sequential = bestOf(3, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QByteArray chunk(1 << 20, '\0');
        qint64 got = 0;
        while ((got = file.read(chunk.data(), chunk.size())) > 0)
            checksum += uchar(chunk[got - 1]);
    });

    int named = 0;
    const double everyRecord = bestOf(3, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        AppInfoIndex index;
        readAppInfoCache(file, {440, 5000, 99990}, {QStringLiteral("game folder 123450")}, index);
        named = int(index.namesById.size());
    });

    int skipped = 0;
    const double wantedIds = bestOf(3, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        AppInfoIndex index;
        readAppInfoCache(file, {440, 5000, 99990, 700000, 1000000}, {}, index);
        skipped = int(index.namesById.size());
    });

    std::printf("appinfo.vdf: %.1f MB (checksum %lld)\n", size / 1e6, static_cast<long long>(checksum));
    std::printf("sequential read (floor):      %8.1f ms  %7.0f MB/s\n", sequential, size / 1e3 / sequential);
    // The speed is the sequential read's time over the reader's: 1.0x reads as fast as the floor.
    std::printf("reader, every record walked:  %8.1f ms  %7.0f MB/s  ratio %.2f  speed %.2fx of the floor (goal >= 0.5x)  (%d names)\n",
                everyRecord, size / 1e3 / everyRecord, everyRecord / sequential, sequential / everyRecord, named);
    std::printf("reader, wanted ids only:      %8.1f ms  %7.0f MB/s  ratio %.2f  speed %.2fx of the floor  (%d names)\n", wantedIds,
                size / 1e3 / wantedIds, wantedIds / sequential, sequential / wantedIds, skipped);
    return 0;
}
