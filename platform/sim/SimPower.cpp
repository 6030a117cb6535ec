#include "platform/sim/SimPower.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimFileWatch.h"

#include <QJsonArray>

#include <thread>

namespace platform::sim {

namespace {

const QString kSchemes = QStringLiteral("schemes");
const QString kSettings = QStringLiteral("settings");
const QString kActive = QStringLiteral("activeScheme");

QString text(const QUuid &guid)
{
    return guid.toString(QUuid::WithoutBraces);
}

QString settingKey(const QUuid &subgroup, const QUuid &setting)
{
    return text(subgroup) + QLatin1Char('\\') + text(setting);
}

QString target(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting)
{
    return text(scheme) + QLatin1Char('\\') + settingKey(subgroup, setting);
}

} // namespace

SimPower::SimPower(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

namespace {

const QString kEffectiveMode = QStringLiteral("effectivePowerMode");
constexpr long kInvalidArgument = -2147024809; // E_INVALIDARG
// How often the mode is read where the kernel cannot report changes of the file.
constexpr int kWatchIntervalMs = 40;

// The mode in force and how often Windows reported one: a report of the same mode counts too.
struct ModeReport
{
    int mode = 2;
    qint64 sequence = 0;
    bool operator==(const ModeReport &) const = default;
};

ModeReport readReport(SimStateFile &file)
{
    const QJsonObject o = file.read().value(kEffectiveMode).toObject();
    return {o.value(QStringLiteral("mode")).toInt(2), o.value(QStringLiteral("sequence")).toInteger()};
}

} // namespace

struct SimPower::Registration
{
    explicit Registration(const QString &path)
        : watch(path, kWatchIntervalMs)
    {
    }
    SimFileWatch watch;
    std::thread thread;
};

long SimPower::registerEffectivePowerModeNotifications(quint32 version, EffectivePowerModeCallback callback, void *context,
                                                       void **handle)
{
    if (const auto f = m_faults.take(QStringLiteral("power"), QStringLiteral("registerEffectivePowerMode"), QString()))
        return f->error != 0 ? f->error : kInvalidArgument;
    const quint32 known = quint32(m_file.read().value(kEffectiveMode).toObject().value(QStringLiteral("maxVersion")).toInt(2));
    if (version == 0 || version > known || !callback || !handle)
        return kInvalidArgument;
    const QString path = m_file.path();
    auto *registration = new Registration(path);
    registration->thread = std::thread([registration, path, callback, context] {
        SimStateFile file(path);
        ModeReport last = readReport(file);
        callback(last.mode, context);
        while (registration->watch.wait()) {
            const ModeReport now = readReport(file);
            if (now == last)
                continue;
            last = now;
            callback(now.mode, context);
        }
    });
    {
        std::lock_guard lock(m_registrationsMutex);
        m_registrations.append(registration);
    }
    *handle = registration;
    return 0;
}

long SimPower::unregisterEffectivePowerModeNotifications(void *handle)
{
    auto *registration = static_cast<Registration *>(handle);
    {
        std::lock_guard lock(m_registrationsMutex);
        if (!m_registrations.removeOne(registration))
            return kInvalidArgument;
    }
    registration->watch.stop();
    registration->thread.join();
    delete registration;
    return 0;
}

SimPower::~SimPower()
{
    QList<Registration *> left;
    {
        std::lock_guard lock(m_registrationsMutex);
        left = m_registrations;
    }
    for (Registration *registration : left)
        unregisterEffectivePowerModeNotifications(registration);
}

void SimPower::reportEffectivePowerMode(int mode)
{
    m_file.updateObject(kEffectiveMode, [&](QJsonObject &o) {
        o.insert(QStringLiteral("mode"), mode);
        o.insert(QStringLiteral("sequence"), o.value(QStringLiteral("sequence")).toInteger() + 1);
        return true;
    });
}

void SimPower::setEffectivePowerModeMaxVersion(quint32 version)
{
    m_file.updateObject(kEffectiveMode, [&](QJsonObject &o) {
        o.insert(QStringLiteral("maxVersion"), qint64(version));
        return true;
    });
}

quint32 SimPower::fault(const char *op, const QString &faultTarget)
{
    if (const auto f = m_faults.take(QStringLiteral("power"), QLatin1String(op), faultTarget))
        return quint32(f->error);
    return win32::Success;
}

bool SimPower::hasFunction(PowerFunction function)
{
    const QJsonObject content = m_file.read();
    if (!content.value(QStringLiteral("library")).toBool(true))
        return false;
    return !content.value(QStringLiteral("missingFunctions")).toArray().contains(powerFunctionName(function));
}

quint32 SimPower::getActiveScheme(QUuid *scheme)
{
    if (const quint32 error = fault("getActiveScheme", QString()))
        return error;
    const QUuid active = QUuid::fromString(m_file.read().value(kActive).toString());
    if (active.isNull())
        return quint32(win32::FileNotFound);
    if (scheme)
        *scheme = active;
    return win32::Success;
}

quint32 SimPower::setActiveScheme(const QUuid &scheme)
{
    if (const quint32 error = fault("setActiveScheme", text(scheme)))
        return error;
    quint32 result = quint32(win32::FileNotFound);
    m_file.update([&](QJsonObject &content) {
        if (!content.value(kSchemes).toObject().contains(text(scheme)))
            return false;
        content.insert(kActive, text(scheme));
        result = win32::Success;
        return true;
    });
    return result;
}

std::optional<QJsonObject> SimPower::settingEntry(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting)
{
    const QJsonValue entry = m_file.read()
                                 .value(kSchemes).toObject()
                                 .value(text(scheme)).toObject()
                                 .value(kSettings).toObject()
                                 .value(settingKey(subgroup, setting));
    if (!entry.isObject())
        return std::nullopt;
    return entry.toObject();
}

bool SimPower::editScheme(const QUuid &scheme, const std::function<bool(QJsonObject &schemeObject, QJsonObject &settings)> &change)
{
    return m_file.updateObject(kSchemes, [&](QJsonObject &schemes) {
        QJsonObject schemeObject = schemes.value(text(scheme)).toObject();
        QJsonObject settings = schemeObject.value(kSettings).toObject();
        if (!change(schemeObject, settings))
            return false;
        schemeObject.insert(kSettings, settings);
        schemes.insert(text(scheme), schemeObject);
        return true;
    });
}

quint32 SimPower::readValue(const char *op, const char *member, const QUuid &scheme, const QUuid &subgroup,
                            const QUuid &setting, quint32 *value)
{
    if (const quint32 error = fault(op, target(scheme, subgroup, setting)))
        return error;
    const auto entry = settingEntry(scheme, subgroup, setting);
    if (!entry)
        return quint32(win32::FileNotFound);
    if (value)
        *value = quint32(entry->value(QLatin1String(member)).toInteger());
    return win32::Success;
}

quint32 SimPower::writeValue(const char *op, const char *member, const QUuid &scheme, const QUuid &subgroup,
                             const QUuid &setting, quint32 value)
{
    if (const quint32 error = fault(op, target(scheme, subgroup, setting)))
        return error;
    quint32 result = quint32(win32::FileNotFound);
    editScheme(scheme, [&](QJsonObject &, QJsonObject &settings) {
        QJsonObject entry = settings.value(settingKey(subgroup, setting)).toObject();
        if (entry.isEmpty())
            return false;
        entry.insert(QLatin1String(member), qint64(value));
        settings.insert(settingKey(subgroup, setting), entry);
        result = win32::Success;
        return true;
    });
    return result;
}

quint32 SimPower::readAcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value)
{
    return readValue("readAcValueIndex", "ac", scheme, subgroup, setting, value);
}

quint32 SimPower::writeAcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value)
{
    return writeValue("writeAcValueIndex", "ac", scheme, subgroup, setting, value);
}

quint32 SimPower::readDcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 *value)
{
    return readValue("readDcValueIndex", "dc", scheme, subgroup, setting, value);
}

quint32 SimPower::writeDcValueIndex(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 value)
{
    return writeValue("writeDcValueIndex", "dc", scheme, subgroup, setting, value);
}

bool SimPower::getPwrCapabilities(PowerCapabilities *capabilities)
{
    if (fault("getPwrCapabilities", QString()))
        return false;
    const QJsonObject battery = m_file.read().value(QStringLiteral("battery")).toObject();
    capabilities->systemBatteriesPresent = battery.value(QStringLiteral("present")).toBool();
    capabilities->batteriesAreShortTerm = battery.value(QStringLiteral("shortTerm")).toBool();
    return true;
}

bool SimPower::getSystemPowerStatus(SystemPowerStatus *status)
{
    if (fault("getSystemPowerStatus", QString()))
        return false;
    const QJsonObject content = m_file.read();
    const QJsonObject battery = content.value(QStringLiteral("battery")).toObject();
    *status = {};
    status->systemStatusFlag = content.value(QStringLiteral("energySaver")).toBool() ? 1 : 0;
    if (battery.value(QStringLiteral("present")).toBool()) {
        status->batteryFlag = 1; // high
        status->batteryLifePercent = 80;
        if (battery.value(QStringLiteral("onBattery")).toBool())
            status->acLineStatus = 0;
    }
    return true;
}

void SimPower::setEnergySaver(bool on)
{
    m_file.update([&](QJsonObject &content) {
        content.insert(QStringLiteral("energySaver"), on);
        return true;
    });
}

void SimPower::setOnBattery(bool onBattery)
{
    m_file.updateObject(QStringLiteral("battery"), [&](QJsonObject &battery) {
        battery.insert(QStringLiteral("onBattery"), onBattery);
        return true;
    });
}

void SimPower::setBattery(bool present, bool shortTerm)
{
    m_file.update([&](QJsonObject &content) {
        QJsonObject battery = content.value(QStringLiteral("battery")).toObject();
        battery.insert(QStringLiteral("present"), present);
        battery.insert(QStringLiteral("shortTerm"), shortTerm);
        content.insert(QStringLiteral("battery"), battery);
        return true;
    });
}

void SimPower::setLibraryPresent(bool present)
{
    m_file.update([&](QJsonObject &content) {
        content.insert(QStringLiteral("library"), present);
        return true;
    });
}

void SimPower::setMissingFunctions(const QStringList &names)
{
    m_file.update([&](QJsonObject &content) {
        content.insert(QStringLiteral("missingFunctions"), QJsonArray::fromStringList(names));
        return true;
    });
}

void SimPower::addScheme(const QUuid &scheme, const QString &name, const QList<Setting> &added)
{
    editScheme(scheme, [&](QJsonObject &schemeObject, QJsonObject &settings) {
        schemeObject.insert(QStringLiteral("name"), name);
        for (const Setting &s : added)
            settings.insert(settingKey(s.subgroup, s.setting), QJsonObject{{QStringLiteral("ac"), qint64(s.ac)}, {QStringLiteral("dc"), qint64(s.dc)}});
        return true;
    });
}

QList<SimPower::SchemeInfo> SimPower::schemeList()
{
    QList<SchemeInfo> list;
    const QJsonObject schemes = m_file.read().value(kSchemes).toObject();
    for (auto it = schemes.begin(); it != schemes.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        list.append({QUuid::fromString(it.key()), o.value(QStringLiteral("name")).toString(),
                     o.value(QStringLiteral("description")).toString()});
    }
    return list;
}

bool SimPower::duplicateScheme(const QUuid &from, const QUuid &to)
{
    return m_file.updateObject(kSchemes, [&](QJsonObject &schemes) {
        if (from.isNull() || to.isNull() || !schemes.contains(text(from)) || schemes.contains(text(to)))
            return false;
        schemes.insert(text(to), schemes.value(text(from)));
        return true;
    });
}

bool SimPower::renameScheme(const QUuid &scheme, const QString &name, const QString &description)
{
    return m_file.updateObject(kSchemes, [&](QJsonObject &schemes) {
        if (!schemes.contains(text(scheme)))
            return false;
        QJsonObject o = schemes.value(text(scheme)).toObject();
        o.insert(QStringLiteral("name"), name);
        o.insert(QStringLiteral("description"), description);
        schemes.insert(text(scheme), o);
        return true;
    });
}

bool SimPower::deleteScheme(const QUuid &scheme)
{
    return m_file.update([&](QJsonObject &content) {
        QJsonObject schemes = content.value(kSchemes).toObject();
        if (!schemes.contains(text(scheme)) || content.value(kActive).toString() == text(scheme))
            return false;
        schemes.remove(text(scheme));
        content.insert(kSchemes, schemes);
        return true;
    });
}

void SimPower::setActiveSchemeDirect(const QUuid &scheme)
{
    m_file.update([&](QJsonObject &content) {
        content.insert(kActive, scheme.isNull() ? QString() : text(scheme));
        return true;
    });
}

void SimPower::setValues(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting, quint32 ac, quint32 dc)
{
    editScheme(scheme, [&](QJsonObject &, QJsonObject &settings) {
        settings.insert(settingKey(subgroup, setting), QJsonObject{{QStringLiteral("ac"), qint64(ac)}, {QStringLiteral("dc"), qint64(dc)}});
        return true;
    });
}

std::optional<quint32> SimPower::acValue(const QUuid &scheme, const QUuid &subgroup, const QUuid &setting)
{
    const auto entry = settingEntry(scheme, subgroup, setting);
    return entry ? std::optional<quint32>(quint32(entry->value(QStringLiteral("ac")).toInteger())) : std::nullopt;
}

} // namespace platform::sim
