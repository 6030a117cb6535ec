#include "features/booster/GameProfileTransfer.h"

#include "features/core/AppPaths.h"
#include "platform/Machine.h"
#include "platform/SystemInfo.h"
#include "platform/statefile/StateFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype kMaxImportBytes = 1048576;
constexpr qsizetype kMaxImportProfiles = 200;
constexpr qsizetype kMaxNameLength = 120;
constexpr qsizetype kMaxExeLength = 260;
constexpr qsizetype kMaxExePathLength = 32767;

QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue value = o.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

bool hasName(const QVariantList &profiles, const QString &name)
{
    return std::any_of(profiles.cbegin(), profiles.cend(), [&](const QVariant &p) {
        return p.toMap().value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool isExecutableFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\\\/:*?\"<>|\\x00-\\x1f]+\\.exe$"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

QString fileNameOfPath(const QString &path)
{
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
}

bool isNetworkPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.size() >= 2 && (trimmed[0] == QLatin1Char('\\') || trimmed[0] == QLatin1Char('/'))
        && (trimmed[1] == QLatin1Char('\\') || trimmed[1] == QLatin1Char('/'));
}

GameProfileImport importGameProfiles(const QString &json, const QVariantList &existing, const GameProfileRules &rules)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    GameProfileImport result;
    result.profiles = existing;
    const QByteArray bytes = json.toUtf8();
    if (bytes.size() > kMaxImportBytes) {
        result.refusal = GameProfileImport::Refusal::TooLarge;
        return result;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        result.refusal = GameProfileImport::Refusal::NotArray;
        return result;
    }
    const QJsonArray elements = document.array();
    if (elements.size() > kMaxImportProfiles) {
        result.refusal = GameProfileImport::Refusal::TooMany;
        return result;
    }
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        const QString name = text(o, "name").remove(control).trimmed();
        const QString exe = text(o, "exe").trimmed();
        QString exePath = text(o, "exePath").trimmed().remove(control);
        const QString profile = text(o, "profile").trimmed();
        if (name.isEmpty() || name.size() > kMaxNameLength || exe.size() > kMaxExeLength || !isExecutableFileName(exe)
            || rules.isNeverGame(exe) || exePath.size() > kMaxExePathLength || !rules.isBoostMode(profile)) {
            continue;
        }
        if (!exePath.isEmpty() && (fileNameOfPath(exePath).compare(exe, Qt::CaseInsensitive) != 0 || isNetworkPath(exePath)))
            exePath.clear();
        if (hasName(result.profiles, name))
            continue;
        result.profiles.append(QVariantMap{{QStringLiteral("name"), name},
                                           {QStringLiteral("exe"), exe},
                                           {QStringLiteral("exePath"), exePath},
                                           {QStringLiteral("profile"), profile}});
        ++result.added;
    }
    return result;
}

QString gameProfileImportRefusal(GameProfileImport::Refusal refusal, bool english)
{
    switch (refusal) {
    case GameProfileImport::Refusal::None:
        return {};
    case GameProfileImport::Refusal::TooLarge:
        return english ? QStringLiteral("The profile file is too large.") : QStringLiteral("Plik profili jest zbyt duży.");
    case GameProfileImport::Refusal::NotArray:
        return english ? QStringLiteral("Importing profiles needs a valid JSON array.")
                       : QStringLiteral("Import profili wymaga poprawnej tablicy JSON.");
    case GameProfileImport::Refusal::TooMany:
        break;
    }
    return english ? QStringLiteral("The import contains too many profiles.") : QStringLiteral("Import zawiera zbyt wiele profili.");
}

QByteArray gameProfilesJson(const QVariantList &profiles)
{
    QJsonArray array;
    for (const QVariant &profile : profiles) {
        const QVariantMap p = profile.toMap();
        array.append(QJsonObject{{QStringLiteral("name"), p.value(QStringLiteral("name")).toString()},
                                 {QStringLiteral("exe"), p.value(QStringLiteral("exe")).toString()},
                                 {QStringLiteral("exePath"), p.value(QStringLiteral("exePath")).toString()},
                                 {QStringLiteral("profile"), p.value(QStringLiteral("profile")).toString()}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString gameProfilesExportFolder()
{
    platform::SystemInfo &system = platform::systemInfo();
    const QString desktop = system.knownFolder(platform::KnownFolder::Desktop);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    const QString documents = system.knownFolder(platform::KnownFolder::Documents);
    if (!documents.isEmpty())
        return documents;
    return appDataDir();
}

QString writeGameProfilesExport(const QString &folder, const QDateTime &localTime, const QByteArray &json)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(
        QStringLiteral("Pacefire_GameProfiles_%1.json").arg(localTime.toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    if (!StateFileWriter::replaceNow(path, json))
        return {};
    return path;
}
