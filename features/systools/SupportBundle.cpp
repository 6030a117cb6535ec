#include "features/systools/SupportBundle.h"

#include "features/core/SecretMasking.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/statefile/StateFileWriter.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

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

// Where a folder's name ends in free text: at the end, at a separator (also as an address
// encodes it), a blank or a character no name holds, or at a full stop that ends a sentence:
// C:\Users\Player2 is another folder.
const QString kNameEnd = QStringLiteral("(?=$|[\\\\/\\s:*?\"<>|,;'()\\[\\]{}%&#]|\\.(?:$|\\s))");
// A separator of a path as free text writes it: either slash, or as an address encodes them.
const QString kSeparator = QStringLiteral("(?:[\\\\/]|%5[cC]|%2[fF])");

// The 8.3 names Windows may give a folder of this name, as a pattern: the base (what comes
// before the last full stop, without blanks and full stops, in capitals, with '_' for what an
// 8.3 name cannot hold) cut to six characters and "~n", or to two with a four-digit hash and
// "~n"; then up to three characters of the extension. A character beyond ASCII may also have
// become '_'.
QString shortNamePattern(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QStringList characters;
    for (const QChar c : dot > 0 ? name.left(dot) : name) {
        if (c.isSpace() || c == QLatin1Char('.'))
            continue;
        if (QStringLiteral("+,;=[]").contains(c))
            characters << QStringLiteral("_");
        else if (c.unicode() < 0x80)
            characters << QRegularExpression::escape(c.toUpper());
        else
            characters << QStringLiteral("(?:%1|_)").arg(QRegularExpression::escape(c.toUpper()));
    }
    if (characters.isEmpty())
        return {};
    return QStringLiteral("(?:%1~\\d{1,6}|%2[0-9A-F]{4}~\\d)(?:\\.[^\\\\/\\s.]{1,3})?")
        .arg(characters.mid(0, 6).join(QString()), characters.mid(0, 2).join(QString()));
}

// A path as a pattern that matches it with either separator, and its last folder also by its
// 8.3 names.
QString homeFolderPattern(const QString &home)
{
    QStringList parts = QString(home).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    while (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    const QString name = parts.takeLast();
    for (QString &part : parts)
        part = QRegularExpression::escape(part).replace(QStringLiteral("\\:"), QStringLiteral("(?::|%3[aA])"));
    QString last = QRegularExpression::escape(name);
    const QString shortName = shortNamePattern(name);
    if (!shortName.isEmpty())
        last = QStringLiteral("(?:%1|%2)").arg(last, shortName);
    parts << last;
    return parts.join(kSeparator + QLatin1Char('+')) + kNameEnd;
}

// Where a word of free text begins: after a character no word holds, or after an encoded one
// ("%5C" in an address's query).
const QString kWordStart = QStringLiteral("(?:(?<![\\w])|(?<=%[0-9a-fA-F]{2}))");

// A name as a whole word of free text, in any letter case.
QRegularExpression wordPattern(const QString &name)
{
    return QRegularExpression(kWordStart + QStringLiteral("%1(?![\\w])").arg(QRegularExpression::escape(name)),
                              QRegularExpression::CaseInsensitiveOption);
}

// The domain or computer before a user name in a sign-in name ("CORP\jan", written with a
// doubled backslash in quoted text, or encoded in an address); it names the user's employer or
// school as surely as the name names the user.
QRegularExpression domainPattern(const QString &name)
{
    return QRegularExpression(QStringLiteral("(?<![\\w\\\\/:.%-])\\w[\\w.-]*(\\\\{1,2}|%5[cC])(?=%1(?![\\w]))")
                                  .arg(QRegularExpression::escape(name)),
                              QRegularExpression::CaseInsensitiveOption);
}

// The user's identity in free text: the home folder in every form the program may meet it
// (local and Windows paths, either separator, its 8.3 name), the user name and the computer's
// name as words, the domain of the user's sign-in name, and the user's account identifier with
// every other account's of a machine, a domain (S-1-5-21-…) or a work or school directory
// (S-1-12-1-…), which name an account as surely as its name does.
class IdentityMask
{
public:
    explicit IdentityMask(const SupportIdentity &identity)
    {
        for (const QString &home : identity.homeFolders) {
            if (!home.isEmpty())
                m_homes << QRegularExpression(homeFolderPattern(home), QRegularExpression::CaseInsensitiveOption);
        }
        if (!identity.userSid.isEmpty())
            m_sid = wordPattern(identity.userSid);
        if (!identity.userName.isEmpty()) {
            m_name = wordPattern(identity.userName);
            m_domain = domainPattern(identity.userName);
        }
        if (!identity.hostName.isEmpty())
            m_host = wordPattern(identity.hostName);
    }

    QString apply(QString text) const
    {
        text = maskSecrets(text);
        // The home folder first, so that the user name inside it goes with it.
        for (const QRegularExpression &home : m_homes)
            text.replace(home, QStringLiteral("%USERPROFILE%"));
        static const QRegularExpression accountSid(QStringLiteral("(?i)(?<![\\w-])S-1-(?:5-21|12-1)(?:-\\d+)+(?![\\w-])"));
        if (!m_sid.pattern().isEmpty())
            text.replace(m_sid, QStringLiteral("<SID>"));
        text.replace(accountSid, QStringLiteral("<SID>"));
        // The computer's name before the user's, which it may hold ("PLAYER-PC").
        if (!m_host.pattern().isEmpty())
            text.replace(m_host, QStringLiteral("<computer>"));
        if (!m_name.pattern().isEmpty()) {
            text.replace(m_domain, QStringLiteral("<domain>\\1"));
            text.replace(m_name, QStringLiteral("<user>"));
        }
        static const QRegularExpression mac(QStringLiteral("\\b(?:[0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}\\b"));
        text.replace(mac, QStringLiteral("[MAC]"));
        return text;
    }

private:
    QList<QRegularExpression> m_homes;
    QRegularExpression m_sid;
    QRegularExpression m_name;
    QRegularExpression m_domain;
    QRegularExpression m_host;
};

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

// Every IPv4 or IPv6 address in the text: candidates by their look, kept only when they parse as an
// address (a time "10:00:00" or a version "32.0.15.6094" does not). An IPv6 address that ends in
// an IPv4 one ("::ffff:10.0.0.5") is one candidate, tried before its parts; an IPv4 address
// after a colon ("DNS:10.0.0.5") is still one.
QString withoutAddresses(const QString &text)
{
    static const QRegularExpression candidate(QStringLiteral(
        "(?<![\\w.:])[0-9A-Fa-f]{0,4}(?::[0-9A-Fa-f]{0,4}){1,6}:(?:\\d{1,3}\\.){3}\\d{1,3}(?:%\\w+)?(?![\\w.])"
        "|(?<![\\w.:])[0-9A-Fa-f]{0,4}(?::[0-9A-Fa-f]{0,4}){2,7}(?:%\\w+)?(?![\\w.])"
        "|(?<![\\w.])(?:\\d{1,3}\\.){3}\\d{1,3}(?![\\w.])"));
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
    const QString out = r.identity.apply(text);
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
    inputs->identity.userName = system.userName();
    inputs->identity.hostName = system.hostName();
    inputs->identity.userSid = system.userSid();
    const QString home = system.knownFolder(platform::KnownFolder::UserProfile);
    if (!home.isEmpty()) {
        inputs->identity.homeFolders << QDir::cleanPath(home);
        const QString windows = platform::WinPath::toWindows(home);
        if (!windows.isEmpty())
            inputs->identity.homeFolders << windows;
    }
}

QString redactSupportText(const QString &text, const SupportIdentity &identity)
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
