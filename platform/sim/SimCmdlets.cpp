#include "platform/sim/SimCmdlets.h"

#include "platform/sim/SimFaults.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform::sim {

namespace {

const QString kPackages = QStringLiteral("appxPackages");
const QString kAdapters = QStringLiteral("netAdapters");
const QString kDriverSearch = QStringLiteral("driverSearch");
const QString kVersions = QStringLiteral("fileVersions");

QJsonArray packagesToJson(const QList<SimCmdlets::Package> &packages)
{
    QJsonArray list;
    for (const SimCmdlets::Package &p : packages)
        list.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("fullName"), p.fullName}});
    return list;
}

QJsonArray adaptersToJson(const QList<SimCmdlets::NetAdapter> &adapters)
{
    QJsonArray list;
    for (const SimCmdlets::NetAdapter &a : adapters) {
        list.append(QJsonObject{{QStringLiteral("name"), a.name}, {QStringLiteral("status"), a.status},
                                {QStringLiteral("linkSpeed"), a.linkSpeed}});
    }
    return list;
}

} // namespace

SimCmdlets::SimCmdlets(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

QJsonObject SimCmdlets::defaultContent()
{
    return {{QStringLiteral("schemaVersion"), 1},
            {kPackages, packagesToJson({{QStringLiteral("Microsoft.GamingApp"),
                                         QStringLiteral("Microsoft.GamingApp_2409.1001.12.0_x64__8wekyb3d8bbwe")},
                                        {QStringLiteral("Microsoft.XboxGamingOverlay"),
                                         QStringLiteral("Microsoft.XboxGamingOverlay_7.124.5142.0_x64__8wekyb3d8bbwe")}})},
            {kAdapters, adaptersToJson({{QStringLiteral("Ethernet"), QStringLiteral("Up"), QStringLiteral("1 Gbps")}})},
            {kDriverSearch, QJsonObject{{QStringLiteral("resultCode"), 2}, {QStringLiteral("titles"), QJsonArray{}}}}};
}

QList<SimCmdlets::Package> SimCmdlets::packages()
{
    QList<Package> list;
    for (const QJsonValue &v : m_file.read().value(kPackages).toArray())
        list.append({v[QStringLiteral("name")].toString(), v[QStringLiteral("fullName")].toString()});
    return list;
}

void SimCmdlets::setPackages(const QList<Package> &packages)
{
    m_file.update([&](QJsonObject &c) {
        c.insert(kPackages, packagesToJson(packages));
        return true;
    });
}

bool SimCmdlets::packageQueryFails()
{
    // What cannot be read is a failed query, not an empty list (see SimStateFile).
    const bool faulted = m_faults.take(QStringLiteral("cmdlet"), QStringLiteral("Get-AppxPackage"), QString()).has_value();
    return faulted || !m_file.readable();
}

std::optional<QString> SimCmdlets::removePackage(const QString &fullName)
{
    if (const auto f = m_faults.take(QStringLiteral("cmdlet"), QStringLiteral("Remove-AppxPackage"), fullName)) {
        if (f->error == 0)
            return std::nullopt;
        return f->output.isEmpty() ? QStringLiteral("Deployment failed with HRESULT: 0x80073CFA, Removal failed.") : f->output;
    }
    if (!m_file.readable())
        return QStringLiteral("Deployment failed with HRESULT: 0x80070570, The file or directory is corrupted and unreadable.");
    QList<Package> list = packages();
    list.removeIf([&](const Package &p) { return p.fullName == fullName; });
    setPackages(list);
    return std::nullopt;
}

QList<SimCmdlets::NetAdapter> SimCmdlets::netAdapters()
{
    QList<NetAdapter> list;
    for (const QJsonValue &v : m_file.read().value(kAdapters).toArray())
        list.append({v[QStringLiteral("name")].toString(), v[QStringLiteral("status")].toString(), v[QStringLiteral("linkSpeed")].toString()});
    return list;
}

void SimCmdlets::setNetAdapters(const QList<NetAdapter> &adapters)
{
    m_file.update([&](QJsonObject &c) {
        c.insert(kAdapters, adaptersToJson(adapters));
        return true;
    });
}

bool SimCmdlets::netAdapterQueryFails()
{
    const bool faulted = m_faults.take(QStringLiteral("cmdlet"), QStringLiteral("Get-NetAdapter"), QString()).has_value();
    return faulted || !m_file.readable();
}

SimCmdlets::DriverSearch SimCmdlets::driverSearch()
{
    const QJsonObject o = m_file.read().value(kDriverSearch).toObject();
    DriverSearch search;
    search.resultCode = o.value(QStringLiteral("resultCode")).toInt(2);
    for (const QJsonValue &v : o.value(QStringLiteral("titles")).toArray())
        search.titles << v.toString();
    return search;
}

void SimCmdlets::setDriverSearch(const DriverSearch &search)
{
    m_file.update([&](QJsonObject &c) {
        c.insert(kDriverSearch, QJsonObject{{QStringLiteral("resultCode"), search.resultCode},
                                            {QStringLiteral("titles"), QJsonArray::fromStringList(search.titles)}});
        return true;
    });
}

std::optional<QString> SimCmdlets::driverSearchError()
{
    if (const auto f = m_faults.take(QStringLiteral("cmdlet"), QStringLiteral("UpdateSearch"), QString()))
        return f->output.isEmpty() ? QStringLiteral("Exception from HRESULT: 0x8024402C") : f->output;
    if (!m_file.readable())
        return QStringLiteral("Exception from HRESULT: 0x80070570"); // ERROR_FILE_CORRUPT
    return std::nullopt;
}

QString SimCmdlets::productVersion(const QString &windowsPath)
{
    return m_file.read().value(kVersions).toObject().value(windowsPath.toLower()).toString();
}

void SimCmdlets::setProductVersion(const QString &windowsPath, const QString &version)
{
    m_file.updateObject(kVersions, [&](QJsonObject &versions) {
        versions.insert(windowsPath.toLower(), version);
        return true;
    });
}

} // namespace platform::sim
