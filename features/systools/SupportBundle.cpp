#include "features/systools/SupportBundle.h"

#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/masking/IdentityMask.h"
#include "platform/statefile/StateFileWriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kPrivacy = QStringLiteral(
    "Keys, tokens, device identifiers, network addresses, e-mail addresses, user names, account identifiers, the computer's name "
    "and home folder paths are intentionally left out of this bundle.");

// The keys each copied entry is documented with; anything else stays out.
const QStringList kLogKeys = {QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("time"), QStringLiteral("at"),
                              QStringLiteral("status"), QStringLiteral("completed"), QStringLiteral("total"),
                              QStringLiteral("applied"), QStringLiteral("skipped")};
const QStringList kDiskKeys = {QStringLiteral("name"), QStringLiteral("sizeGb"), QStringLiteral("health"), QStringLiteral("temp"),
                               QStringLiteral("smart"), QStringLiteral("mediaType"), QStringLiteral("busType"), QStringLiteral("wear"),
                               QStringLiteral("driveLetters"), QStringLiteral("readErrors"), QStringLiteral("writeErrors"),
                               QStringLiteral("powerOnHours"), QStringLiteral("detailsNeedAdmin")};
const QStringList kNetDiagKeys = {QStringLiteral("server"), QStringLiteral("host"), QStringLiteral("resolved"), QStringLiteral("sent"),
                                  QStringLiteral("received"), QStringLiteral("loss"), QStringLiteral("ping"), QStringLiteral("min"),
                                  QStringLiteral("max"), QStringLiteral("jitter")};
const QStringList kReportKeys = {QStringLiteral("generatedAt"), QStringLiteral("schemaVersion"), QStringLiteral("appVersion"),
                                 QStringLiteral("measurementNote"), QStringLiteral("before"), QStringLiteral("after"),
                                 QStringLiteral("appliedTweakIds")};
const QStringList kSnapshotKeys = {QStringLiteral("capturedAt"), QStringLiteral("cpuUsagePercent"), QStringLiteral("ramUsagePercent"),
                                   QStringLiteral("systemHealthPercent"), QStringLiteral("networkLatencyMs"),
                                   QStringLiteral("gpuTemperatureC")};

struct Redaction
{
    const IdentityMask &identity;
    bool addresses = true; // also replace IP addresses (not in the fixed targets of the diagnostics)
};

QJsonValue redactedValue(const QVariant &value, const Redaction &r);

QJsonObject documentedObject(const QVariantMap &map, const QStringList &keys, const Redaction &r)
{
    QJsonObject object;
    for (const QString &key : keys) {
        if (map.contains(key))
            object.insert(key, redactedValue(map.value(key), r));
    }
    return object;
}

QJsonArray documentedArray(const QVariantList &list, const QStringList &keys, const Redaction &r)
{
    QJsonArray array;
    for (const QVariant &entry : list)
        array.append(documentedObject(entry.toMap(), keys, r));
    return array;
}

QString redacted(const QString &text, const Redaction &r)
{
    const QString out = r.identity.apply(text);
    return r.addresses ? maskAddresses(out) : out;
}

QJsonValue redactedValue(const QVariant &value, const Redaction &r)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return redacted(value.toString(), r);
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QString &item : value.toStringList())
            array.append(redacted(item, r));
        return array;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(redactedValue(item, r));
        return array;
    }
    case QMetaType::QVariantMap:
        // No documented entry holds a map beyond the report's snapshots, handled on their own.
        return QJsonObject();
    default:
        return QJsonValue::fromVariant(value);
    }
}

QJsonObject reportObject(const QVariantMap &report, const Redaction &r)
{
    QJsonObject object = documentedObject(report, kReportKeys, r);
    for (const QString &snapshot : {QStringLiteral("before"), QStringLiteral("after")}) {
        if (report.contains(snapshot))
            object.insert(snapshot, documentedObject(report.value(snapshot).toMap(), kSnapshotKeys, r));
    }
    return object;
}

QJsonValue optionalNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

void readSupportBundleMachineFacts(SupportBundleInputs *inputs)
{
    platform::SystemInfo &system = platform::systemInfo();
    const platform::WindowsVersion version = system.windowsVersion();
    inputs->os = QStringLiteral("%1 %2").arg(version.productName, version.displayVersion).trimmed();
    inputs->kernel = QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.build).arg(version.ubr);
    inputs->architecture = system.processorArchitecture();
    inputs->identity = readMachineIdentity();
}

QString redactSupportText(const QString &text, const MachineIdentity &identity)
{
    return IdentityMask(identity).apply(text);
}

QJsonObject buildSupportBundle(const SupportBundleInputs &in)
{
    const IdentityMask identity(in.identity);
    const Redaction text{identity, true};
    // The diagnostics' targets are the program's own fixed public addresses.
    const Redaction diagnostics{identity, false};
    const QJsonObject system{{QStringLiteral("architecture"), in.architecture},
                             {QStringLiteral("kernel"), in.kernel},
                             {QStringLiteral("os"), in.os}};
    const QJsonObject metrics{{QStringLiteral("cpuUsagePercent"), in.cpuUsage},
                              {QStringLiteral("gpuTemperatureC"), optionalNumber(in.gpuTemperatureC)},
                              {QStringLiteral("networkLatencyMs"), optionalNumber(in.networkLatencyMs)},
                              {QStringLiteral("ramTotalGb"), in.ramTotalGb},
                              {QStringLiteral("ramUsagePercent"), in.ramUsage},
                              {QStringLiteral("ramUsedGb"), in.ramUsedGb}};
    return {{QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("generatedAt"), in.nowUtc.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("appVersion"), in.appVersion},
            {QStringLiteral("privacy"), kPrivacy},
            {QStringLiteral("system"), system},
            {QStringLiteral("metrics"), metrics},
            {QStringLiteral("playbookLoaded"), in.playbookLoaded},
            {QStringLiteral("playbookTweakCount"), in.playbookTweakCount},
            {QStringLiteral("optimizationLog"), documentedArray(in.optimizationLog, kLogKeys, text)},
            {QStringLiteral("diskHealth"), documentedArray(in.diskHealth, kDiskKeys, text)},
            {QStringLiteral("networkDiagnostics"), documentedArray(in.networkDiagnostics, kNetDiagKeys, diagnostics)},
            {QStringLiteral("lastPerformanceReport"), reportObject(in.lastPerformanceReport, text)},
            {QStringLiteral("lastError"), redacted(in.lastError, text)}};
}

QString supportBundleFileName(const QDateTime &localNow)
{
    return QStringLiteral("Pacefire_Support_%1.json").arg(localNow.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

bool writeSupportBundle(const QString &folder, const QDateTime &localNow, const QJsonObject &bundle)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    return StateFileWriter::replaceNow(QDir(folder).filePath(supportBundleFileName(localNow)),
                                       QJsonDocument(bundle).toJson(QJsonDocument::Indented));
}
