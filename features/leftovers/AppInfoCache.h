#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QIODevice;

// Steam's binary app-information cache (appcache/appinfo.vdf, versions 0x07564427 to 0x07564429):
// the names of apps and the app that owns an install folder. Read sequentially, records of
// unwanted apps skipped by seeking; every count, size and offset from the file is checked against
// what was actually read before it is used.

struct AppInfoIndex
{
    QHash<quint32, QString> namesById;
    // installDirKey -> app id; 0 when several apps claim the folder.
    QHash<QString, quint32> appIdByFolder;
};

// The walk of one record's binary KeyValues block. The values found are the record's own bytes,
// decoded only for a record that is kept: most of a cache's records are not.
struct KvWalkState
{
    const char *data = nullptr;
    qint64 position = 0;
    qint64 end = 0;
    const QList<QByteArrayView> *strings = nullptr;
    // With strings: what each of them means to the walk (see AppInfoCache.cpp), worked out once
    // per file; null to work it out for each key met.
    const quint8 *roles = nullptr;
    QByteArrayView name;
    QByteArrayView installDir;
    // The block being walked: appinfo/common, appinfo/config, or any other.
    enum class Section { Other, Common, Config };
    Section section = Section::Other;
};

namespace AppInfoFormat {
constexpr quint32 magic27 = 0x07564427;
constexpr quint32 magic28 = 0x07564428;
constexpr quint32 magic29 = 0x07564429;
// The largest record and the largest part of the string table read: 64 MiB.
constexpr qint64 chunkLimit = 67108864;
// Blocks nested below a record's top level.
constexpr int maxDepth = 24;
} // namespace AppInfoFormat

// True when the record list was read to its end; the index may be partly filled either way.
bool readAppInfoCache(QIODevice &device, const QSet<quint32> &wantedAppIds, const QSet<QString> &wantedFolderKeys,
                      AppInfoIndex &index);
// Walks one block from the current position; true when it met the block's end marker.
bool walkBinaryKeyValues(KvWalkState &state, int depth, QList<QByteArrayView> &path);
