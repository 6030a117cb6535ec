#include "features/leftovers/RecycleBinRoom.h"

#include "platform/Machine.h"
#include "platform/Registry.h"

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

std::optional<SteamLeftovers::Recycle> recycleRefusal(const RecycleBinRoom &room, qint64 bytes)
{
    if (!room.available)
        return SteamLeftovers::Recycle::NoRecycleBin;
    if (room.roomBytes >= 0 && room.roomBytes < bytes)
        return SteamLeftovers::Recycle::TooBigForBin;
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
