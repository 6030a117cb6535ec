// Writes the starting corpora of the fuzz targets from the test fixtures: Steam's text files in
// both library-list layouts and a manifest, and app-information caches of every version the
// reader knows, with and without their end marker.

#include "tests/support/SteamFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

SteamFixture::AppInfoWriter games(quint32 magic)
{
    SteamFixture::AppInfoWriter writer(magic);
    writer.addApp(440, QStringLiteral(" Team Fortress 2 "), QStringLiteral("Team Fortress 2"));
    writer.addApp(570, QStringLiteral("Dota 2"), QStringLiteral("dota 2 beta"), 3);
    // Values of the other types: a wide name and a 64-bit number.
    const QByteArray common = writer.wide("name", QStringLiteral("Counter-Strike 2")) + writer.int64("size", 1ULL << 40);
    writer.addRecord(730, writer.block("appinfo", writer.block("common", common)) + writer.end());
    return writer;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    const QString text = root + QStringLiteral("/vdftext");
    const QString binary = root + QStringLiteral("/appinfo");
    const QList<SteamFixture::Library> libraries{{QStringLiteral("C:\\Program Files (x86)\\Steam"), {228980, 440}},
                                                 {QStringLiteral("D:\\SteamLibrary"), {570}, false}};
    bool ok = write(text, QStringLiteral("libraryfolders.vdf"), SteamFixture::libraryFolders(libraries))
        && write(text, QStringLiteral("libraryfolders-old.vdf"), SteamFixture::libraryFolders(libraries, true))
        && write(text, QStringLiteral("appmanifest_440.acf"), SteamFixture::appManifest(440, QStringLiteral("Team Fortress 2")))
        && write(text, QStringLiteral("conditions.vdf"),
                 "\xEF\xBB\xBF// comment\n[$WIN32] \"a\" [$X] \"C:\\\\Games\\\\x\\t\" bare v//x\n\"b\" { \"c\" { } }\n");
    for (const quint32 magic : {0x07564427u, 0x07564428u, 0x07564429u}) {
        const QString name = QStringLiteral("appinfo-%1").arg(magic, 8, 16, QLatin1Char('0'));
        ok = ok && write(binary, name + QStringLiteral(".vdf"), games(magic).bytes())
            && write(binary, name + QStringLiteral("-unmarked.vdf"), games(magic).bytes(false));
    }
    return ok ? 0 : 1;
}
