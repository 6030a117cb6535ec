#include "features/systools/SupportBundle.h"

#include "features/core/SecretMasking.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString kPrivacy = QStringLiteral(
    "Keys, tokens, device identifiers, network addresses, user names and home folder paths are intentionally left out of this bundle.");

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
    QString userName;
    QStringList homeFolders;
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

// Every IPv4 or IPv6 address in the text: candidates by their look, kept only when they parse as an
// address (a time "10:00:00" or a version "32.0.15.6094" does not).
QString withoutAddresses(const QString &text)
{
    static const QRegularExpression candidate(
        QStringLiteral("(?<![\\w.:])(?:(?:\\d{1,3}\\.){3}\\d{1,3}|[0-9A-Fa-f]{0,4}(?::[0-9A-Fa-f]{0,4}){2,7}(?:%\\w+)?)(?![\\w.])"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = candidate.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QHostAddress address;
        if (!address.setAddress(m.captured()))
            continue;
        out += text.mid(last, m.capturedStart() - last) + QStringLiteral("[IP]");
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QString redacted(const QString &text, const Redaction &r)
{
    const QString out = redactSupportText(text, r.userName, r.homeFolders);
    return r.addresses ? withoutAddresses(out) : out;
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
    inputs->userName = system.userName();
    const QString home = system.knownFolder(platform::KnownFolder::UserProfile);
    if (!home.isEmpty()) {
        inputs->homeFolders << QDir::cleanPath(home);
        const QString windows = platform::WinPath::toWindows(home);
        if (!windows.isEmpty())
            inputs->homeFolders << windows;
    }
}

QString redactSupportText(const QString &text, const QString &userName, const QStringList &homeFolders)
{
    QString out = maskSecrets(text);
    // The home folder first, in both separator styles, so that the user name inside it goes with it.
    for (const QString &home : homeFolders) {
        if (home.isEmpty())
            continue;
        const QString forward = QString(home).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString backward = QString(home).replace(QLatin1Char('/'), QLatin1Char('\\'));
        out.replace(forward, QStringLiteral("%USERPROFILE%"), Qt::CaseInsensitive);
        out.replace(backward, QStringLiteral("%USERPROFILE%"), Qt::CaseInsensitive);
    }
    if (!userName.isEmpty()) {
        const QRegularExpression name(QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(userName)),
                                      QRegularExpression::CaseInsensitiveOption);
        out.replace(name, QStringLiteral("<user>"));
    }
    static const QRegularExpression mac(QStringLiteral("\\b(?:[0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}\\b"));
    out.replace(mac, QStringLiteral("[MAC]"));
    return out;
}

QJsonObject buildSupportBundle(const SupportBundleInputs &in)
{
    const Redaction text{in.userName, in.homeFolders, true};
    // The diagnostics' targets are the program's own fixed public addresses.
    const Redaction diagnostics{in.userName, in.homeFolders, false};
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
    QSaveFile file(QDir(folder).filePath(supportBundleFileName(localNow)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(bundle).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
