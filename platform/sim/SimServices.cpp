#include "platform/sim/SimServices.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

namespace platform::sim {

namespace {

const QString kServices = QStringLiteral("services");

// Service names are keys of the registry below Services: letter case does not count.
QString keyOf(const QString &name)
{
    return name.toLower();
}

} // namespace

SimServices::SimServices(const QString &path, SimSystemInfo &system, SimFaults &faults)
    : m_file(path)
    , m_system(system)
    , m_faults(faults)
{
}

long SimServices::fault(const char *op, const QString &name)
{
    if (const auto f = m_faults.take(QStringLiteral("scm"), QLatin1String(op), name))
        return f->error;
    return win32::Success;
}

long SimServices::openManager(quint32 access)
{
    Q_UNUSED(access);
    if (const long error = fault("openManager", QString()))
        return error;
    // A service database that cannot be read answers nothing (see SimStateFile).
    return m_file.readable() ? win32::Success : win32::FileCorrupt;
}

long SimServices::openService(const QString &name, quint32 access)
{
    if (const long error = fault("openService", name))
        return error;
    bool readable = true;
    const QJsonObject content = m_file.read(&readable);
    if (!readable)
        return win32::FileCorrupt;
    if (!content.value(kServices).toObject().contains(keyOf(name)))
        return win32::ServiceDoesNotExist;
    if ((access & ServiceAccess::Modifying) && !m_system.isElevated())
        return win32::AccessDenied;
    return win32::Success;
}

long SimServices::queryConfig(const QString &name, ServiceConfig *config)
{
    if (const long error = fault("queryConfig", name))
        return error;
    bool readable = true;
    const QJsonValue entry = m_file.read(&readable).value(kServices).toObject().value(keyOf(name));
    if (!readable)
        return win32::FileCorrupt;
    if (!entry.isObject())
        return win32::ServiceDoesNotExist;
    if (config) {
        const QJsonObject o = entry.toObject();
        config->startType = quint32(o.value(QStringLiteral("startType")).toInteger());
        config->serviceType = quint32(o.value(QStringLiteral("serviceType")).toInteger(0x10));
        config->errorControl = quint32(o.value(QStringLiteral("errorControl")).toInteger(1));
        config->binaryPath = o.value(QStringLiteral("binaryPath")).toString();
        config->displayName = o.value(QStringLiteral("displayName")).toString();
    }
    return win32::Success;
}

long SimServices::changeStartType(const QString &name, quint32 startType)
{
    if (const long error = fault("changeConfig", name))
        return error;
    if (!m_system.isElevated())
        return win32::AccessDenied;
    if (startType > ServiceStartType::Disabled)
        return win32::InvalidParameter;
    if (!m_file.readable())
        return win32::FileCorrupt;
    long result = win32::ServiceDoesNotExist;
    const bool written = m_file.updateObject(kServices, [&](QJsonObject &services) {
        QJsonObject entry = services.value(keyOf(name)).toObject();
        if (entry.isEmpty())
            return false;
        entry.insert(QStringLiteral("startType"), qint64(startType));
        services.insert(keyOf(name), entry);
        result = win32::Success;
        return true;
    });
    if (result == win32::Success && !written)
        return win32::InvalidData; // the machine's state could not be written
    return result;
}

void SimServices::add(const QList<Service> &added)
{
    m_file.updateObject(kServices, [&](QJsonObject &services) {
        for (const Service &service : added) {
            services.insert(keyOf(service.name), QJsonObject{
                                                     {QStringLiteral("name"), service.name},
                                                     {QStringLiteral("displayName"), service.displayName},
                                                     {QStringLiteral("startType"), qint64(service.startType)},
                                                     {QStringLiteral("serviceType"), 0x10},
                                                     {QStringLiteral("errorControl"), 1},
                                                 });
        }
        return true;
    });
}

void SimServices::remove(const QString &name)
{
    m_file.updateObject(kServices, [&](QJsonObject &services) {
        services.remove(keyOf(name));
        return true;
    });
}

std::optional<quint32> SimServices::startType(const QString &name)
{
    const QJsonValue entry = m_file.read().value(kServices).toObject().value(keyOf(name));
    if (!entry.isObject())
        return std::nullopt;
    return quint32(entry.toObject().value(QStringLiteral("startType")).toInteger());
}

} // namespace platform::sim
