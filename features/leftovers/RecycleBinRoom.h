#pragma once

#include <QString>

#include <optional>

namespace SteamLeftovers {

// The Recycle Bin mover's answer for one folder.
// DiskFull: the folder's disk had no room for the move (the bin's folders, its record of the
// folder), or too little for such a record even where the bin's size also refuses the folder.
enum class Recycle { Recycled, TooBigForBin, NoRecycleBin, NotRecycled, RecycleFailed, DeletedNotRecycled, DiskFull };

} // namespace SteamLeftovers

// Whether a volume's Recycle Bin may take a folder, and how much room it has left (-1: unknown,
// which never refuses).
struct RecycleBinRoom
{
    bool available = true;
    qint64 roomBytes = -1;
    // The volume itself has no room for the bin's record of an item (less than
    // kRecycleRecordRoomBytes free), whatever the bin's own size.
    bool volumeFull = false;
};

// The most the Recycle Bin's record of one item takes on its disk: a cluster, which NTFS makes at
// most 64 KB by default. A volume with less free takes no item into its bin.
constexpr qint64 kRecycleRecordRoomBytes = 64 * 1024;

// What decides whether and how much a volume's Recycle Bin takes, in the order it is looked at. Each optional is empty
// when the value is missing or could not be read.
struct RecycleBinFacts
{
    // "NoRecycleFiles" of the current user's and of the machine's Explorer policies.
    qint64 userNoRecycleFiles = 0;
    qint64 machineNoRecycleFiles = 0;
    // The volume root was found and is a fixed drive.
    bool fixedVolume = false;
    // "{…}" of the volume's GUID name; empty when it has none.
    QString volumeGuid;
    // The current user's per-volume settings.
    qint64 nukeOnDelete = 0;
    std::optional<qint64> maxCapacityMb;
    // The volume's size and the bytes free on it, when the drive answered.
    std::optional<quint64> volumeTotalBytes;
    std::optional<quint64> volumeFreeBytes;
    // Bytes already in the volume's Recycle Bin (0 when the query failed).
    quint64 bytesInBin = 0;
};

RecycleBinRoom computeRecycleBinRoom(const RecycleBinFacts &facts);
// The room of the Recycle Bin of the volume that holds path, from the machine: its policies, the
// volume's kind, GUID and size, and what its bin already holds. A volume that cannot be found
// gives no room figure (-1) rather than a refusal.
RecycleBinRoom recycleBinRoomOf(const QString &path);
// NoRecycleFiles of both policies, and NukeOnDelete and MaxCapacity of the volume's key when
// volumeGuid is set, from the machine's registry into facts.
void readRecycleBinSettings(RecycleBinFacts &facts);
// The refusal a volume's Recycle Bin gives a folder of bytes before the shell is involved; none
// when the move may be tried (a room equal to the size is enough).
std::optional<SteamLeftovers::Recycle> recycleRefusal(const RecycleBinRoom &room, qint64 bytes);
// The facts of the volume that holds path (a Windows path or a local path of the machine): its
// root, drive type, GUID, size, free bytes and the bytes in its Recycle Bin, then the registry's
// settings.
RecycleBinFacts readRecycleBinFacts(const QString &path);
// Whether the Recycle Bin of path's volume may take a folder, and how much room it has left.
RecycleBinRoom queryRecycleBinPolicy(const QString &path);
// Moves an install folder of bytes (as measured by the scan) to its volume's Recycle Bin, only
// when the bin may and can take it; Recycled only when the folder is really in the bin, and a
// folder the bin cannot take stays where it is. A folder the shell deleted instead is
// DeletedNotRecycled.
SteamLeftovers::Recycle moveToRecycleBin(const QString &path, qint64 bytes);
// "{…}" of a volume GUID name ("\\?\Volume{…}\"): from the first '{' to the first '}' after it;
// empty when the name has none.
QString volumeGuidOf(const QString &volumeName);
