#include "features/leftovers/RecycleBinRoom.h"

#include "features/cleaning/RecycleBinMover.h"
#include "features/leftovers/LeftoverPath.h"
#include "platform/Machine.h"
#include "platform/RecycleBin.h"
#include "platform/Registry.h"
#include "platform/Volumes.h"
#include "platform/Win32Error.h"

#include <limits>

namespace {

constexpr qint64 bytesPerMb = 1048576;

// A registry value as QSettings' native format would convert it to a 64-bit number: DWORDs are
// signed, text must be a whole number.
std::optional<qint64> readNumber(platform::RegHive hive, const QString &key, const QString &name)
{
    platform::RegValue value;
    if (platform::registry().queryValue(hive, key, name, &value) != 0)
        return std::nullopt;
    switch (value.type) {
    case platform::RegType::Dword:
        return qint64(qint32(value.toDword()));
    case platform::RegType::Qword:
        return qint64(value.toQword());
    case platform::RegType::Sz:
    case platform::RegType::ExpandSz: {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The volume that holds path: its kind, GUID, size, free bytes and the bytes in its Recycle Bin;
// false when the path has no volume root.
bool readVolumeFacts(const QString &path, RecycleBinFacts &facts)
{
    platform::Volumes &volumes = platform::volumes();
    QString root;
    if (volumes.volumePathName(path, &root) != platform::win32::Success)
        return false;
    // Removable, network, optical and RAM drives have no Recycle Bin to trust.
    facts.fixedVolume = volumes.driveType(root) == platform::DriveType::Fixed;
    QString volumeName;
    if (volumes.volumeNameForMountPoint(root, 64, &volumeName) == platform::win32::Success)
        facts.volumeGuid = volumeGuidOf(volumeName);
    qint64 total = 0;
    qint64 free = 0;
    if (volumes.diskSpace(root, &total, &free) == platform::win32::Success && total >= 0) {
        facts.volumeTotalBytes = quint64(total);
        if (free >= 0)
            facts.volumeFreeBytes = quint64(free);
    }
    qint64 inBin = 0;
    qint64 items = 0;
    if (platform::hresult::succeeded(platform::recycleBin().query(root, &inBin, &items)) && inBin > 0)
        facts.bytesInBin = quint64(inBin);
    return true;
}

} // namespace

RecycleBinRoom computeRecycleBinRoom(const RecycleBinFacts &facts)
{
    RecycleBinRoom room;
    if (facts.userNoRecycleFiles == 1 || facts.machineNoRecycleFiles == 1 || !facts.fixedVolume) {
        room.available = false;
        return room;
    }
    if (!facts.volumeGuid.isEmpty() && facts.nukeOnDelete == 1) {
        room.available = false;
        return room;
    }
    room.volumeFull = facts.volumeFreeBytes && *facts.volumeFreeBytes < quint64(kRecycleRecordRoomBytes);
    qint64 sizeMb = 0;
    if (!facts.volumeGuid.isEmpty() && facts.maxCapacityMb && *facts.maxCapacityMb >= 1) {
        sizeMb = *facts.maxCapacityMb;
    } else {
        if (!facts.volumeTotalBytes)
            return room;
        sizeMb = qint64(*facts.volumeTotalBytes / quint64(bytesPerMb) / 20);
    }
    // The size comes from the user's registry: clamped before it is scaled, so that a huge value
    // means "very large" instead of wrapping to a negative room.
    sizeMb = qMin(sizeMb, std::numeric_limits<qint64>::max() / bytesPerMb);
    const qint64 inBin = qint64(qMin<quint64>(facts.bytesInBin, quint64(std::numeric_limits<qint64>::max())));
    room.roomBytes = qMax<qint64>(0, sizeMb * bytesPerMb - inBin);
    return room;
}

RecycleBinRoom recycleBinRoomOf(const QString &path)
{
    RecycleBinFacts facts;
    // A volume that cannot be found leaves the room unknown instead of refusing the bin.
    if (!readVolumeFacts(path, facts))
        facts.fixedVolume = true;
    readRecycleBinSettings(facts);
    return computeRecycleBinRoom(facts);
}

void readRecycleBinSettings(RecycleBinFacts &facts)
{
    if (!platform::Machine::isInstalled())
        return;
    const QString policies = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
    const QString noRecycle = QStringLiteral("NoRecycleFiles");
    facts.userNoRecycleFiles = readNumber(platform::RegHive::CurrentUser, policies, noRecycle).value_or(0);
    facts.machineNoRecycleFiles = readNumber(platform::RegHive::LocalMachine, policies, noRecycle).value_or(0);
    if (facts.volumeGuid.isEmpty())
        return;
    const QString volume = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BitBucket\\Volume\\")
        + facts.volumeGuid;
    facts.nukeOnDelete = readNumber(platform::RegHive::CurrentUser, volume, QStringLiteral("NukeOnDelete")).value_or(0);
    facts.maxCapacityMb = readNumber(platform::RegHive::CurrentUser, volume, QStringLiteral("MaxCapacity"));
}

RecycleBinFacts readRecycleBinFacts(const QString &path)
{
    RecycleBinFacts facts;
    if (!platform::Machine::isInstalled())
        return facts;
    readVolumeFacts(nativeSteamPath(path), facts);
    readRecycleBinSettings(facts);
    return facts;
}

RecycleBinRoom queryRecycleBinPolicy(const QString &path)
{
    return computeRecycleBinRoom(readRecycleBinFacts(path));
}

SteamLeftovers::Recycle moveToRecycleBin(const QString &path, qint64 bytes)
{
    const QString cleaned = cleanSteamPath(path);
    if (const auto refusal = recycleRefusal(queryRecycleBinPolicy(cleaned), bytes))
        return *refusal;
    const QString local = localSteamPath(cleaned);
    if (local.isEmpty())
        return SteamLeftovers::Recycle::RecycleFailed;
    switch (moveItemToRecycleBin(local)) {
    case RecycleMove::Recycled:
        return SteamLeftovers::Recycle::Recycled;
    case RecycleMove::Deleted:
        // Gone without reaching the bin: its space is freed, and nothing the user can restore.
        return SteamLeftovers::Recycle::DeletedNotRecycled;
    case RecycleMove::NoRoom:
        return SteamLeftovers::Recycle::DiskFull;
    case RecycleMove::InUse:
    case RecycleMove::Denied:
    case RecycleMove::Stayed:
        break;
    }
    return SteamLeftovers::Recycle::RecycleFailed;
}

std::optional<SteamLeftovers::Recycle> recycleRefusal(const RecycleBinRoom &room, qint64 bytes)
{
    if (!room.available)
        return SteamLeftovers::Recycle::NoRecycleBin;
    // A disk without room for the bin's record takes no folder into its bin, whatever the bin's
    // size: that is what keeps the folder in place, and what freeing space mends first.
    if (room.roomBytes >= 0 && room.roomBytes < bytes)
        return room.volumeFull ? SteamLeftovers::Recycle::DiskFull : SteamLeftovers::Recycle::TooBigForBin;
    return std::nullopt;
}

QString volumeGuidOf(const QString &volumeName)
{
    const qsizetype open = volumeName.indexOf(QLatin1Char('{'));
    const qsizetype close = volumeName.indexOf(QLatin1Char('}'));
    if (open < 0 || close < open)
        return {};
    return volumeName.mid(open, close - open + 1);
}
