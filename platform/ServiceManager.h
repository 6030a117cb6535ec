#pragma once

#include <QString>

namespace platform {

// Start types as the Service Control Manager numbers them (SERVICE_BOOT_START…).
namespace ServiceStartType {
constexpr quint32 Boot = 0;
constexpr quint32 System = 1;
constexpr quint32 Automatic = 2;
constexpr quint32 OnDemand = 3;
constexpr quint32 Disabled = 4;
} // namespace ServiceStartType

// Access rights, with the values of the Windows SDK.
namespace ServiceAccess {
constexpr quint32 ManagerConnect = 0x0001; // SC_MANAGER_CONNECT
constexpr quint32 QueryConfig = 0x0001; // SERVICE_QUERY_CONFIG
constexpr quint32 ChangeConfig = 0x0002; // SERVICE_CHANGE_CONFIG
constexpr quint32 QueryStatus = 0x0004;
constexpr quint32 Start = 0x0010;
constexpr quint32 Stop = 0x0020;
// The rights that change a service: a handle with any of them needs an elevated token.
constexpr quint32 Modifying = ChangeConfig | Start | Stop | 0x00010000 /* DELETE */;
} // namespace ServiceAccess

// What QueryServiceConfig reports of a service.
struct ServiceConfig
{
    quint32 serviceType = 0x10; // SERVICE_WIN32_OWN_PROCESS
    quint32 startType = ServiceStartType::OnDemand;
    quint32 errorControl = 1; // SERVICE_ERROR_NORMAL
    QString binaryPath;
    QString displayName;
};

// The Service Control Manager of the local machine. Services are named by their key name,
// letter case ignored. Every call answers with a Win32 error code (Win32Error.h): 1060 for a
// service that does not exist, 5 when the token may not do what is asked (changing a service
// needs an elevated process).
class ServiceManager
{
public:
    virtual ~ServiceManager() = default;

    // OpenSCManager on the local machine with the given rights.
    virtual long openManager(quint32 access) = 0;
    // OpenService: whether the service exists and may be opened with the given rights.
    virtual long openService(const QString &name, quint32 access) = 0;
    // QueryServiceConfig.
    virtual long queryConfig(const QString &name, ServiceConfig *config) = 0;
    // ChangeServiceConfig with only the start type given (everything else SERVICE_NO_CHANGE).
    virtual long changeStartType(const QString &name, quint32 startType) = 0;
};

} // namespace platform
