#include "tests/support/LeftoverFuzzEntries.h"

#include "features/leftovers/AppInfoCache.h"
#include "features/leftovers/InstalledApps.h"
#include "features/leftovers/SteamLibraries.h"
#include "features/leftovers/VdfText.h"

#include <QBuffer>

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

int depthOf(const VdfNode &node)
{
    int deepest = 0;
    for (const VdfNode &child : node.children)
        deepest = std::max(deepest, child.isObject ? 1 + depthOf(child) : 0);
    return deepest;
}

} // namespace

int fuzzVdfText(const uint8_t *data, size_t size)
{
    const QString text = decodeSteamText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    VdfNode root;
    const bool ok = parseVdfText(text, root);
    require(root.isObject && root.key.isEmpty());
    // Blocks below the top level: a key at depth 64 may not open another.
    require(depthOf(root) <= vdfMaxDepth + 1);
    if (ok) {
        const AppManifest manifest = parseAppManifest(text);
        require(manifest.valid == (manifest.id != 0));
    }
    return 0;
}

int fuzzAppInfoCache(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    for (const bool byFolder : {false, true}) {
        AppInfoIndex index;
        const QSet<QString> folders = byFolder ? QSet<QString>{QStringLiteral("game")} : QSet<QString>();
        readAppInfoCache(buffer, {440, 570, 730}, folders, index);
        for (auto it = index.namesById.cbegin(); it != index.namesById.cend(); ++it)
            require(!it.value().isEmpty() && it.value() == it.value().trimmed());
        for (auto it = index.appIdByFolder.cbegin(); it != index.appIdByFolder.cend(); ++it)
            require(folders.contains(it.key()));
    }
    return 0;
}
