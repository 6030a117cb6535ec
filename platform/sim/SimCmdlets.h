#pragma once

#include "platform/sim/SimStateFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::sim {

class SimFaults;

// What PowerShell's cmdlets and COM objects of the simulated machine report beyond the
// facilities the program calls itself, kept in "cmdlets.json" of its folder: the user's app
// packages (Get-AppxPackage, Remove-AppxPackage), the network adapters (Get-NetAdapter), the
// driver updates Windows Update offers (Microsoft.Update.Session) and the product versions of
// executables (FileVersionInfo). Faults of facility "cmdlet": op "Remove-AppxPackage" with the
// package's full name fails the removal with the fault's output as message, unless its error is
// 0, when the removal reports success and leaves the package; ops "Get-AppxPackage",
// "Get-NetAdapter" and "UpdateSearch" make those calls throw.
class SimCmdlets
{
public:
    SimCmdlets(const QString &path, SimFaults &faults);

    struct Package
    {
        QString name; // "Microsoft.XboxGamingOverlay"
        QString fullName; // "Microsoft.XboxGamingOverlay_7.124.5142.0_x64__8wekyb3d8bbwe"
    };
    struct NetAdapter
    {
        QString name;
        QString status; // "Up", "Disconnected"
        QString linkSpeed; // "1 Gbps"
    };
    struct DriverSearch
    {
        int resultCode = 2; // OperationResultCode: 2 succeeded
        QStringList titles;
    };

    QList<Package> packages();
    void setPackages(const QList<Package> &packages);
    // Removes the package as Remove-AppxPackage does; an error message when it fails.
    std::optional<QString> removePackage(const QString &fullName);
    bool packageQueryFails();

    QList<NetAdapter> netAdapters();
    void setNetAdapters(const QList<NetAdapter> &adapters);
    bool netAdapterQueryFails();

    DriverSearch driverSearch();
    void setDriverSearch(const DriverSearch &search);
    // The message of the COM error the search throws, if it does.
    std::optional<QString> driverSearchError();

    // The product version of an executable at a Windows path; empty when it has none.
    QString productVersion(const QString &windowsPath);
    void setProductVersion(const QString &windowsPath, const QString &version);

    // A fresh installation: the Xbox app and Game Bar installed, one wired adapter up, no
    // driver offered.
    static QJsonObject defaultContent();

private:
    SimStateFile m_file;
    SimFaults &m_faults;
};

} // namespace platform::sim
