#include "platform/sim/SimRestorePoints.h"

#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace platform::sim {

namespace {

const QString kSppClients = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SPP\\Clients");
const QString kSystemRestoreClient = QStringLiteral("{09F7EDC5-294E-4180-AF6A-FB0E6A0E9513}");
const QString kSystemRestoreKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
const QString kPolicyKey = QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows NT\\SystemRestore");
constexpr quint32 kDefaultFrequencyMinutes = 1440;

QJsonObject toJson(const SimRestorePoints::Point &point)
{
    return {{QStringLiteral("sequence"), point.sequence},
            {QStringLiteral("description"), point.description},
            {QStringLiteral("creationTime"), point.creationTime.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("restorePointType"), point.restorePointType},
            {QStringLiteral("eventType"), point.eventType}};
}

SimRestorePoints::Point fromJson(const QJsonObject &object)
{
    SimRestorePoints::Point point;
    point.sequence = object.value(QStringLiteral("sequence")).toInt();
    point.description = object.value(QStringLiteral("description")).toString();
    point.creationTime = QDateTime::fromString(object.value(QStringLiteral("creationTime")).toString(), Qt::ISODateWithMs).toUTC();
    point.restorePointType = object.value(QStringLiteral("restorePointType")).toInt(12);
    point.eventType = object.value(QStringLiteral("eventType")).toInt(100);
    return point;
}

bool policyDisablesRestore(Registry &registry)
{
    RegValue value;
    return registry.queryValue(RegHive::LocalMachine, kPolicyKey, QStringLiteral("DisableSR"), &value) == win32::Success
        && value.type == RegType::Dword && value.toDword() == 1;
}

// The entry SPP\Clients keeps for a protected volume: "\\?\Volume{…}\:(C%3A)".
QString clientEntry(const QString &volume, QChar drive)
{
    return volume + QStringLiteral(":(%1%3A)").arg(drive.toUpper());
}

QStringList protectedVolumes(Registry &registry)
{
    RegValue value;
    if (registry.queryValue(RegHive::LocalMachine, kSppClients, kSystemRestoreClient, &value) != win32::Success
        || value.type != RegType::MultiSz) {
        return {};
    }
    return value.toStringList();
}

} // namespace

SimRestorePoints::SimRestorePoints(const QString &root, Registry &registry, SimVolumes &volumes)
    : m_root(root)
    , m_registry(registry)
    , m_volumes(volumes)
    , m_file(root + QStringLiteral("/restorepoints.json"))
{
}

QStringList SimRestorePoints::capturedStateFiles()
{
    return {QStringLiteral("registry.json"), QStringLiteral("services.json"), QStringLiteral("tasks.json"), QStringLiteral("power.json")};
}

QList<SimRestorePoints::Point> SimRestorePoints::points()
{
    QList<Point> all;
    list(&all);
    return all;
}

long SimRestorePoints::list(QList<Point> *points)
{
    points->clear();
    bool readable = true;
    const QJsonObject content = m_file.read(&readable);
    if (!readable)
        return win32::FileCorrupt;
    for (const QJsonValue &value : content.value(QStringLiteral("points")).toArray())
        points->append(fromJson(value.toObject()));
    std::sort(points->begin(), points->end(), [](const Point &a, const Point &b) { return a.sequence < b.sequence; });
    return win32::Success;
}

bool SimRestorePoints::protectionOn(QChar drive)
{
    if (policyDisablesRestore(m_registry))
        return false;
    const QString volume = m_volumes.volumeOfDrive(drive);
    if (volume.isEmpty())
        return false;
    const QStringList entries = protectedVolumes(m_registry);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const QString &entry) { return entry.startsWith(volume, Qt::CaseInsensitive); });
}

long SimRestorePoints::enableProtection(QChar drive)
{
    if (policyDisablesRestore(m_registry))
        return win32::ServiceDisabled;
    const QString volume = m_volumes.volumeOfDrive(drive);
    if (volume.isEmpty())
        return win32::FileNotFound;
    if (protectionOn(drive))
        return win32::Success;
    QStringList entries = protectedVolumes(m_registry);
    entries.append(clientEntry(volume, drive));
    long error = m_registry.createKey(RegHive::LocalMachine, kSppClients, RegAccess::Write);
    if (error == win32::Success)
        error = m_registry.setValue(RegHive::LocalMachine, kSppClients, kSystemRestoreClient, RegValue::fromMultiString(entries));
    if (error == win32::Success)
        error = m_registry.createKey(RegHive::LocalMachine, kSystemRestoreKey, RegAccess::Write);
    if (error == win32::Success)
        error = m_registry.setValue(RegHive::LocalMachine, kSystemRestoreKey, QStringLiteral("RPSessionInterval"), RegValue::fromDword(1));
    return error;
}

long SimRestorePoints::disableProtection(QChar drive)
{
    const QString volume = m_volumes.volumeOfDrive(drive);
    QStringList entries = protectedVolumes(m_registry);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const QString &entry) { return !volume.isEmpty() && entry.startsWith(volume, Qt::CaseInsensitive); }),
                  entries.end());
    long error = entries.isEmpty()
        ? m_registry.deleteValue(RegHive::LocalMachine, kSppClients, kSystemRestoreClient)
        : m_registry.setValue(RegHive::LocalMachine, kSppClients, kSystemRestoreClient, RegValue::fromMultiString(entries));
    if (error == win32::FileNotFound)
        error = win32::Success;
    if (error == win32::Success && entries.isEmpty())
        error = m_registry.setValue(RegHive::LocalMachine, kSystemRestoreKey, QStringLiteral("RPSessionInterval"), RegValue::fromDword(0));
    if (error == win32::Success)
        clear();
    return error;
}

SimRestorePoints::Creation SimRestorePoints::create(const QString &description, int restorePointType, int eventType,
                                                     const QDateTime &nowUtc, int *sequence)
{
    if (!protectionOn(QLatin1Char('C')))
        return Creation::ProtectionOff;
    quint32 frequency = kDefaultFrequencyMinutes;
    RegValue value;
    if (m_registry.queryValue(RegHive::LocalMachine, kSystemRestoreKey, QStringLiteral("SystemRestorePointCreationFrequency"), &value)
            == win32::Success
        && value.type == RegType::Dword) {
        frequency = value.toDword();
    }
    QList<Point> existing;
    if (list(&existing) != win32::Success)
        return Creation::Failed;
    if (frequency > 0 && !existing.isEmpty()) {
        const QDateTime newest = std::max_element(existing.cbegin(), existing.cend(), [](const Point &a, const Point &b) {
                                     return a.creationTime < b.creationTime;
                                 })->creationTime;
        if (newest.addSecs(qint64(frequency) * 60) > nowUtc)
            return Creation::SkippedRecent;
    }
    const int made = recordPoint(description, restorePointType, eventType, nowUtc);
    if (made == 0)
        return Creation::NotStored;
    if (sequence)
        *sequence = made;
    return Creation::Created;
}

int SimRestorePoints::addPoint(const QString &description, const QDateTime &creationTime)
{
    return recordPoint(description, 12, 100, creationTime);
}

int SimRestorePoints::recordPoint(const QString &description, int restorePointType, int eventType, const QDateTime &creationTime)
{
    int sequence = 0;
    if (!m_file.update([&](QJsonObject &content) {
            sequence = std::max(1, content.value(QStringLiteral("nextSequence")).toInt(1));
            content.insert(QStringLiteral("nextSequence"), sequence + 1);
            return true;
        })) {
        return 0;
    }
    // The state is on disk before the point is listed, so a listed point can always be restored;
    // a copy that could not be stored leaves no point.
    if (!capture(sequence)) {
        QDir(captureFolder(sequence)).removeRecursively();
        return 0;
    }
    const bool listed = m_file.update([&](QJsonObject &content) {
        QJsonArray list = content.value(QStringLiteral("points")).toArray();
        list.append(toJson({sequence, description, creationTime.toUTC(), restorePointType, eventType}));
        content.insert(QStringLiteral("schemaVersion"), 1);
        content.insert(QStringLiteral("points"), list);
        return true;
    });
    if (!listed) {
        QDir(captureFolder(sequence)).removeRecursively();
        return 0;
    }
    return sequence;
}

QString SimRestorePoints::captureFolder(int sequence) const
{
    return m_root + QStringLiteral("/restorepoints/") + QString::number(sequence);
}

bool SimRestorePoints::capture(int sequence)
{
    const QString folder = captureFolder(sequence);
    if (!QDir().mkpath(folder))
        return false;
    bool complete = true;
    for (const QString &name : capturedStateFiles()) {
        const QString source = m_root + QLatin1Char('/') + name;
        if (!QFile::exists(source))
            continue;
        // Anything but a file in a state file's place is no state to come back to.
        if (!QFileInfo(source).isFile()) {
            complete = false;
            continue;
        }
        SimStateFile::Lock lock(source);
        const std::optional<QByteArray> bytes = SimStateFile::readBytes(source);
        complete = bytes && SimStateFile::writeBytes(folder + QLatin1Char('/') + name, *bytes, nullptr) && complete;
    }
    return complete;
}

void SimRestorePoints::clear()
{
    for (const Point &point : points())
        QDir(captureFolder(point.sequence)).removeRecursively();
    m_file.update([](QJsonObject &content) {
        content.insert(QStringLiteral("points"), QJsonArray());
        content.remove(QStringLiteral("pendingRestore"));
        return true;
    });
}

bool SimRestorePoints::requestRestore(int sequence)
{
    const QList<Point> list = points();
    if (std::none_of(list.cbegin(), list.cend(), [&](const Point &p) { return p.sequence == sequence; }))
        return false;
    return m_file.update([&](QJsonObject &content) {
        content.insert(QStringLiteral("pendingRestore"), sequence);
        return true;
    });
}

std::optional<int> SimRestorePoints::pendingRestore()
{
    const QJsonValue pending = m_file.read().value(QStringLiteral("pendingRestore"));
    if (!pending.isDouble())
        return std::nullopt;
    return pending.toInt();
}

int SimRestorePoints::applyPendingRestore()
{
    const std::optional<int> pending = pendingRestore();
    if (!pending)
        return 0;
    const QString folder = captureFolder(*pending);
    for (const QString &name : capturedStateFiles()) {
        const QString captured = folder + QLatin1Char('/') + name;
        const QString target = m_root + QLatin1Char('/') + name;
        SimStateFile::Lock lock(target);
        if (!QFileInfo::exists(captured)) {
            QFile::remove(target);
            continue;
        }
        // A copy that cannot be read (a pipe or a folder in its place, a file made unreadable)
        // leaves the machine's file as it stands: put back as nothing, it would empty it.
        if (const std::optional<QByteArray> bytes = SimStateFile::readBytes(captured))
            SimStateFile::writeBytes(target, *bytes, nullptr);
    }
    m_file.update([&](QJsonObject &content) {
        content.remove(QStringLiteral("pendingRestore"));
        content.insert(QStringLiteral("lastRestore"), *pending);
        return true;
    });
    return *pending;
}

} // namespace platform::sim
