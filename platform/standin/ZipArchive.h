#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// ZIP archives as far as the stand-in's Expand-Archive needs them: entries stored without
// compression, read through the central directory with their CRC-32 checked. A deflated entry is
// refused with a clear error rather than unpacked wrongly.
class ZipArchive
{
public:
    struct Entry
    {
        QString name; // "/"-separated, as in the archive; a folder ends with "/"
        QByteArray data;
    };

    // The entries of archive, in central-directory order; false with *error when it is not an
    // archive this reader takes.
    static bool read(const QByteArray &archive, QList<Entry> *entries, QString *error);
    // An archive of stored entries.
    static QByteArray writeStored(const QList<Entry> &entries);
    static quint32 crc32(const QByteArray &data);
};
