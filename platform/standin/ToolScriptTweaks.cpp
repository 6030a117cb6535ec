// The Windows tools' script on the simulated machine: the registry as the .NET registry classes
// show it, the backups written before a value's first change, and the undo of those changes.

#include "ToolScriptRun.h"

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>

namespace standin {

namespace {

using platform::RegHive;
namespace RegType = platform::RegType;
using platform::RegValue;

[[noreturn]] void stop(const QString &code, const QString &detail = QString())
{
    throw ToolStop{code, detail};
}

QJsonValue dataOf(const RegValue &value, QString *kind)
{
    switch (value.type) {
    case RegType::Sz:
        *kind = QStringLiteral("String");
        return value.toString();
    case RegType::ExpandSz:
        *kind = QStringLiteral("ExpandString");
        return value.toString();
    case RegType::Dword:
        *kind = QStringLiteral("DWord");
        return qint64(qint32(value.toDword()));
    case RegType::Qword:
        *kind = QStringLiteral("QWord");
        return qint64(value.toQword());
    case RegType::MultiSz:
        *kind = QStringLiteral("MultiString");
        return QJsonArray::fromStringList(value.toStringList());
    default: {
        *kind = value.type == RegType::Binary ? QStringLiteral("Binary") : QStringLiteral("Unknown");
        QJsonArray bytes;
        for (const char b : value.data)
            bytes.append(int(quint8(b)));
        return bytes;
    }
    }
}

// PowerShell's [string] of a value read back from JSON.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return {};
}

qint64 numberOf(const QJsonValue &value, bool *ok)
{
    *ok = true;
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString())
        return value.toString().trimmed().toLongLong(ok);
    *ok = false;
    return 0;
}

RegValue valueOf(const QJsonValue &data, const QString &kind)
{
    bool ok = false;
    if (kind == QLatin1String("DWord"))
        return RegValue::fromDword(quint32(qint32(numberOf(data, &ok))));
    if (kind == QLatin1String("QWord"))
        return RegValue::fromQword(quint64(numberOf(data, &ok)));
    if (kind == QLatin1String("Binary")) {
        QByteArray bytes;
        for (const QJsonValue &b : data.toArray())
            bytes.append(char(quint8(b.toInt())));
        return RegValue::fromBinary(bytes);
    }
    if (kind == QLatin1String("MultiString")) {
        QStringList items;
        if (data.isArray()) {
            for (const QJsonValue &item : data.toArray())
                items << textOf(item);
        } else {
            items << textOf(data);
        }
        return RegValue::fromMultiString(items);
    }
    return RegValue::fromString(textOf(data), kind == QLatin1String("ExpandString") ? RegType::ExpandSz : RegType::Sz);
}

// Test-SameValue: arrays compare joined with ",", everything else as text, case-sensitively.
bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    const bool aNull = a.isNull() || a.isUndefined();
    const bool bNull = b.isNull() || b.isUndefined();
    if (aNull || bNull)
        return aNull && bNull;
    const auto joined = [](const QJsonValue &v) {
        if (!v.isArray())
            return textOf(v);
        QStringList parts;
        for (const QJsonValue &item : v.toArray())
            parts << textOf(item);
        return parts.join(QLatin1Char(','));
    };
    return joined(a) == joined(b);
}

// A token text ("A=1;B=2;") as an ordered map whose names compare ignoring case; a bare name has
// no value.
using TokenMap = QList<QPair<QString, std::optional<QString>>>;

TokenMap parseTokens(const std::optional<QString> &text)
{
    TokenMap map;
    if (!text)
        return map;
    const auto set = [&map](const QString &name, const std::optional<QString> &value) {
        for (auto &entry : map) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                entry.second = value;
                return;
            }
        }
        map.append({name, value});
    };
    for (const QString &part : text->split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype at = trimmed.indexOf(QLatin1Char('='));
        if (at <= 0)
            set(trimmed, std::nullopt);
        else
            set(trimmed.left(at).trimmed(), trimmed.mid(at + 1).trimmed());
    }
    return map;
}

QString tokenText(const TokenMap &map)
{
    QString text;
    for (const auto &[name, value] : map)
        text += value ? name + QLatin1Char('=') + *value + QLatin1Char(';') : name + QLatin1Char(';');
    return text;
}

qsizetype tokenIndex(const TokenMap &map, const QString &token)
{
    for (qsizetype i = 0; i < map.size(); ++i) {
        if (map.at(i).first.compare(token, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The token's entry: absent (nullopt), or present with its value, which a bare name has not.
std::optional<std::optional<QString>> tokenOf(const TokenMap &map, const QString &token)
{
    const qsizetype i = tokenIndex(map, token);
    if (i < 0)
        return std::nullopt;
    return map.at(i).second;
}

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

std::optional<QString> optionalOf(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() ? std::nullopt : std::optional(textOf(value));
}

// PowerShell's -ceq of a token's value with a value read back from a backup: $null equals only
// $null, so a bare token and an empty value ("A=") stay apart.
bool sameTokenValue(const std::optional<QString> &value, const QJsonValue &stored)
{
    return value == optionalOf(stored);
}

bool startsWithUserRoot(const QString &path)
{
    return path.startsWith(QLatin1String("HKCU:\\"), Qt::CaseInsensitive);
}

// The path is the root or below it, letter case ignored.
bool withinRoot(const QString &path, const QString &root)
{
    return path.compare(root, Qt::CaseInsensitive) == 0 || path.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive);
}

QString parentPath(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    return cut <= 5 ? QString() : path.left(cut);
}

// ConvertTo-Json of an ordered hash table, fields in the given order.
QByteArray orderedJson(const QList<QPair<QString, QJsonValue>> &fields)
{
    QByteArray text = "{\r\n";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{fields.at(i).second}).toJson(QJsonDocument::Compact);
        text += "    " + QJsonDocument(QJsonArray{fields.at(i).first}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ":  "
            + wrapped.mid(1).chopped(1) + (i + 1 < fields.size() ? ",\r\n" : "\r\n");
    }
    return text + "}";
}

// Round-trip ("o") form of the local time with its offset.
QString roundTripNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000") + sign
        + QStringLiteral("%1:%2").arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0')).arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ToolScriptRun::subKeyOf(const QString &path)
{
    if (!startsWithUserRoot(path))
        stop(QStringLiteral("error"), QStringLiteral("Unsupported registry root"));
    return path.mid(6);
}

bool ToolScriptRun::keyExists(const QString &path)
{
    return platform::registry().openKey(RegHive::CurrentUser, subKeyOf(path), platform::RegAccess::Read) == 0;
}

ToolScriptRun::RegState ToolScriptRun::regState(const QString &path, const QString &name)
{
    RegState state;
    state.keyExists = keyExists(path);
    if (!state.keyExists)
        return state;
    RegValue value;
    if (platform::registry().queryValue(RegHive::CurrentUser, subKeyOf(path), name, &value) != 0)
        return state;
    state.present = true;
    state.data = dataOf(value, &state.kind);
    return state;
}

QJsonValue ToolScriptRun::regValue(const QString &path, const QString &name)
{
    return regState(path, name).data;
}

void ToolScriptRun::setRegValue(const QString &path, const QString &name, const QJsonValue &data, const QString &kind)
{
    platform::Registry &registry = platform::registry();
    const QString subKey = subKeyOf(path);
    long error = registry.createKey(RegHive::CurrentUser, subKey, platform::RegAccess::AllAccess);
    if (error == 0)
        error = registry.setValue(RegHive::CurrentUser, subKey, name, valueOf(data, kind));
    if (error != 0 && platform::isRegistryRoomError(error)) {
        // As the script does: a hive that cannot be written while the system drive has no room
        // is that drive being full, not access refused.
        const QString drive = platform::registryDriveWithoutRoom();
        if (!drive.isEmpty())
            stop(QStringLiteral("registryFull"), drive);
    }
    if (error != 0)
        stop(QStringLiteral("error"), QStringLiteral("Requested registry access is not allowed. (%1)").arg(error));
}

void ToolScriptRun::deleteRegValue(const QString &path, const QString &name)
{
    if (keyExists(path))
        platform::registry().deleteValue(RegHive::CurrentUser, subKeyOf(path), name);
}

bool ToolScriptRun::keyEmpty(const QString &path)
{
    if (!keyExists(path))
        return false;
    QStringList keys;
    QList<platform::RegValueEntry> values;
    platform::registry().enumSubKeys(RegHive::CurrentUser, subKeyOf(path), &keys);
    platform::registry().enumValues(RegHive::CurrentUser, subKeyOf(path), &values);
    return keys.isEmpty() && values.isEmpty();
}

QString ToolScriptRun::createdRoot(const QString &path)
{
    QString missing;
    for (QString current = path; !current.isEmpty() && !keyExists(current); current = parentPath(current))
        missing = current;
    return missing;
}

void ToolScriptRun::removeCreatedKeys(const QJsonObject &backup, const QString &path)
{
    if (!backup.value(QLatin1String("KeyExisted")).toBool() && keyEmpty(path))
        platform::registry().deleteKey(RegHive::CurrentUser, subKeyOf(path));
    const QString root = textOf(backup.value(QLatin1String("CreatedRoot")));
    if (root.isEmpty())
        return;
    for (QString current = path; !current.isEmpty() && withinRoot(current, root); current = parentPath(current)) {
        if (!keyExists(current))
            continue;
        if (!keyEmpty(current))
            break;
        platform::registry().deleteKey(RegHive::CurrentUser, subKeyOf(current));
    }
}

bool ToolScriptRun::valueIs(const QString &path, const QString &name, qint64 expected)
{
    const QJsonValue data = regValue(path, name);
    if (data.isNull() || data.isUndefined() || data.isArray())
        return false;
    bool ok = false;
    const qint64 number = numberOf(data, &ok);
    return ok && number == expected;
}

int ToolScriptRun::build()
{
    RegValue value;
    platform::registry().queryValue(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                                    QStringLiteral("CurrentBuildNumber"), &value);
    return value.toString().toInt();
}

void ToolScriptRun::assertBuild(int minimum)
{
    if (build() >= minimum)
        return;
    stop(minimum <= 22000 ? QStringLiteral("win11Required") : QStringLiteral("buildRequired"));
}

QString ToolScriptRun::backupFolder() const
{
    return QDir(qEnvironmentVariable("APPDATA")).filePath(QString(m_model.stateFolder).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

QString ToolScriptRun::backupPath(const QString &id) const
{
    return backupFolder() + QLatin1Char('/') + id + QStringLiteral(".json");
}

QJsonArray ToolScriptRun::backupIds() const
{
    QJsonArray ids;
    for (const QFileInfo &file : QDir(backupFolder()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (file.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
            ids.append(file.completeBaseName());
    }
    return ids;
}


void ToolScriptRun::saveBackup(const QString &file, const QList<QPair<QString, QJsonValue>> &fields) const
{
    QDir().mkpath(backupFolder());
    const QString temp = file + QStringLiteral(".tmp");
    QFile out(temp);
    const QByteArray text = orderedJson(fields);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || out.write(text) != text.size()) {
        // As the script does: nothing half-written stays, and a full disk is said as such.
        const bool full = out.error() == QFileDevice::ResourceError || errno == ENOSPC || errno == EDQUOT;
        out.close();
        QFile::remove(temp);
        if (full)
            stop(QStringLiteral("diskFull"), platform::WinPath::toWindows(QFileInfo(file).path()));
        stop(QStringLiteral("error"), QStringLiteral("Access to the path '%1' is denied.").arg(temp));
    }
    out.close();
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0)
        stop(QStringLiteral("error"), QStringLiteral("Cannot create a file when that file already exists."));
}

std::optional<QJsonObject> ToolScriptRun::readableBackup(const QString &file) const
{
    // Anything but a file (a folder, a pipe that would hold the read) is no backup.
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > m_model.backupLimit)
        return std::nullopt;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.read(m_model.backupLimit);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject backup = document.object();
    const bool token = backup.value(QLatin1String("Type")).toString() == QLatin1String("token");
    QString problem;
    if (!StateFile::holdsMembers(backup, token ? m_model.tokenBackupMembers : m_model.valueBackupMembers, &problem))
        return std::nullopt;
    return backup;
}

bool ToolScriptRun::backupStale(const QString &file, const ToolTarget &target, const RegState &now) const
{
    if (!QFileInfo::exists(file))
        return true;
    const std::optional<QJsonObject> read = readableBackup(file);
    if (!read)
        return false;
    const QJsonObject &backup = *read;
    if (backup.value(QLatin1String("Path")).toString() != target.path || backup.value(QLatin1String("Name")).toString() != target.name)
        return false;
    if (now.present && textOf(backup.value(QLatin1String("AppliedKind"))) == now.kind && sameValue(now.data, backup.value(QLatin1String("Applied"))))
        return false;
    if (backup.value(QLatin1String("Present")).toBool()) {
        if (now.present && textOf(backup.value(QLatin1String("Kind"))) == now.kind && sameValue(now.data, backup.value(QLatin1String("Old"))))
            return false;
    } else if (!now.present) {
        return false;
    }
    return true;
}

bool ToolScriptRun::setTweak(const QString &id, const QJsonValue &value, const QString &kind)
{
    const ToolTarget *target = m_model.target(id);
    if (!target)
        stop(QStringLiteral("error"), QStringLiteral("No target for %1").arg(id));
    subKeyOf(target->path);
    const RegState now = regState(target->path, target->name);
    if (now.present && now.kind == kind && sameValue(now.data, value))
        return false;
    const QString file = backupPath(id);
    // A backup whose value someone else changed since (after an undo conflict) is taken again,
    // so that a later undo brings back that value rather than the one from before.
    if (backupStale(file, *target, now)) {
        saveBackup(file, {{QStringLiteral("Path"), target->path},
                          {QStringLiteral("Name"), target->name},
                          {QStringLiteral("KeyExisted"), now.keyExists},
                          {QStringLiteral("CreatedRoot"), optionalText(now.keyExists ? std::nullopt : std::optional(createdRoot(target->path)))},
                          {QStringLiteral("Present"), now.present},
                          {QStringLiteral("Old"), now.present ? now.data : QJsonValue()},
                          {QStringLiteral("Kind"), now.present ? QJsonValue(now.kind) : QJsonValue()},
                          {QStringLiteral("Applied"), value},
                          {QStringLiteral("AppliedKind"), kind},
                          {QStringLiteral("Time"), roundTripNow()}});
    }
    setRegValue(target->path, target->name, value, kind);
    return true;
}

bool ToolScriptRun::tokenBackupStale(const QString &file, const ToolTarget &target, const RegState &now,
                                     const std::optional<std::optional<QString>> &token) const
{
    if (!QFileInfo::exists(file))
        return true;
    const std::optional<QJsonObject> read = readableBackup(file);
    if (!read)
        return false;
    const QJsonObject &backup = *read;
    if (backup.value(QLatin1String("Path")).toString() != target.path || backup.value(QLatin1String("Name")).toString() != target.name
        || backup.value(QLatin1String("Token")).toString() != target.token) {
        return false;
    }
    const bool present = now.present && token.has_value();
    if (present && sameTokenValue(*token, backup.value(QLatin1String("TokenApplied"))))
        return false;
    if (backup.value(QLatin1String("TokenPresent")).toBool()) {
        if (present && sameTokenValue(*token, backup.value(QLatin1String("TokenOld"))))
            return false;
    } else if (!present) {
        return false;
    }
    return true;
}

bool ToolScriptRun::setTokenTweak(const QString &id, const QString &tokenValue)
{
    const ToolTarget *target = m_model.target(id);
    if (!target || target->token.isEmpty())
        stop(QStringLiteral("error"), QStringLiteral("No token target for %1").arg(id));
    subKeyOf(target->path);
    const RegState now = regState(target->path, target->name);
    const std::optional<QString> text = now.present ? std::optional(textOf(now.data)) : std::nullopt;
    TokenMap map = parseTokens(text);
    const std::optional<std::optional<QString>> current = tokenOf(map, target->token);
    if (current && *current == tokenValue)
        return false;
    const QString file = backupPath(id);
    if (tokenBackupStale(file, *target, now, current)) {
        saveBackup(file, {{QStringLiteral("Type"), QStringLiteral("token")},
                          {QStringLiteral("Path"), target->path},
                          {QStringLiteral("Name"), target->name},
                          {QStringLiteral("Token"), target->token},
                          {QStringLiteral("KeyExisted"), now.keyExists},
                          {QStringLiteral("CreatedRoot"), optionalText(now.keyExists ? std::nullopt : std::optional(createdRoot(target->path)))},
                          {QStringLiteral("ValuePresent"), now.present},
                          {QStringLiteral("ValueOld"), optionalText(text)},
                          {QStringLiteral("TokenPresent"), current.has_value()},
                          {QStringLiteral("TokenOld"), optionalText(current.value_or(std::nullopt))},
                          {QStringLiteral("TokenApplied"), tokenValue},
                          {QStringLiteral("Time"), roundTripNow()}});
    }
    const qsizetype at = tokenIndex(map, target->token);
    if (at < 0)
        map.append({target->token, tokenValue});
    else
        map[at].second = tokenValue;
    setRegValue(target->path, target->name, tokenText(map), QStringLiteral("String"));
    return true;
}

QJsonObject ToolScriptRun::readBackup(const ToolTarget &target)
{
    const QString file = backupPath(target.id);
    if (!QFileInfo::exists(file))
        stop(QStringLiteral("undo.noBackup"), target.id);
    const std::optional<QJsonObject> read = readableBackup(file);
    // The program keeps a damaged backup aside and tells the user; the setting stays as it is.
    if (!read)
        stop(QStringLiteral("undo.damaged"), target.id);
    const QJsonObject &backup = *read;
    // The target comes from the whitelist alone: an edited backup may not redirect the undo.
    if (backup.value(QLatin1String("Path")).toString() != target.path || backup.value(QLatin1String("Name")).toString() != target.name
        || !startsWithUserRoot(target.path)) {
        stop(QStringLiteral("undo.mismatch"), target.id);
    }
    const QString root = textOf(backup.value(QLatin1String("CreatedRoot")));
    if (!root.isEmpty() && !withinRoot(target.path, root))
        stop(QStringLiteral("undo.mismatch"), target.id);
    return backup;
}

void ToolScriptRun::undoTweak(const ToolTarget &target)
{
    const QJsonObject backup = readBackup(target);
    const QString file = backupPath(target.id);
    const RegState now = regState(target.path, target.name);
    if (!now.present || !sameValue(now.data, backup.value(QLatin1String("Applied")))) {
        const bool original = backup.value(QLatin1String("Present")).toBool()
            ? now.present && now.kind == textOf(backup.value(QLatin1String("Kind"))) && sameValue(now.data, backup.value(QLatin1String("Old")))
            : !now.present;
        if (original) {
            removeCreatedKeys(backup, target.path);
            QFile::remove(file);
            stop(QStringLiteral("undo.alreadyOriginal"), target.id);
        }
        stop(QStringLiteral("undo.conflict"), target.id);
    }
    if (backup.value(QLatin1String("Present")).toBool())
        setRegValue(target.path, target.name, backup.value(QLatin1String("Old")), textOf(backup.value(QLatin1String("Kind"))));
    else
        deleteRegValue(target.path, target.name);
    removeCreatedKeys(backup, target.path);
    QFile::remove(file);
}

void ToolScriptRun::undoTokenTweak(const ToolTarget &target)
{
    const QJsonObject backup = readBackup(target);
    if (backup.value(QLatin1String("Token")).toString() != target.token)
        stop(QStringLiteral("undo.mismatch"), target.id);
    const QString file = backupPath(target.id);
    const RegState now = regState(target.path, target.name);
    TokenMap map = parseTokens(now.present ? std::optional(textOf(now.data)) : std::nullopt);
    const std::optional<std::optional<QString>> current = now.present ? tokenOf(map, target.token) : std::nullopt;
    if (!current || !sameTokenValue(*current, backup.value(QLatin1String("TokenApplied")))) {
        const bool original = backup.value(QLatin1String("TokenPresent")).toBool()
            ? current && sameTokenValue(*current, backup.value(QLatin1String("TokenOld")))
            : !current;
        if (original) {
            removeCreatedKeys(backup, target.path);
            QFile::remove(file);
            stop(QStringLiteral("undo.alreadyOriginal"), target.id);
        }
        stop(QStringLiteral("undo.conflict"), target.id);
    }
    const qsizetype at = tokenIndex(map, target.token);
    if (backup.value(QLatin1String("TokenPresent")).toBool())
        map[at].second = optionalOf(backup.value(QLatin1String("TokenOld")));
    else
        map.removeAt(at);
    const bool valuePresent = backup.value(QLatin1String("ValuePresent")).toBool();
    if (map.isEmpty() && !valuePresent) {
        deleteRegValue(target.path, target.name);
    } else {
        QString text = tokenText(map);
        const QString oldText = textOf(backup.value(QLatin1String("ValueOld")));
        // Written back exactly as it was, spacing included, when nothing else changed.
        if (valuePresent && text == tokenText(parseTokens(oldText)))
            text = oldText;
        setRegValue(target.path, target.name, text, QStringLiteral("String"));
    }
    removeCreatedKeys(backup, target.path);
    QFile::remove(file);
}

QJsonObject ToolScriptRun::invokeUndo(const QStringList &ids, const QString &actionName, bool withState)
{
    QJsonArray rows;
    int tried = 0;
    int failed = 0;
    int undone = 0;
    for (const QString &id : ids) {
        const ToolTarget *target = m_model.target(id);
        if (!target || !QFileInfo::exists(backupPath(id)))
            continue;
        ++tried;
        try {
            if (target->token.isEmpty())
                undoTweak(*target);
            else
                undoTokenTweak(*target);
            rows.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("code"), QStringLiteral("undo.done")}});
            ++undone;
        } catch (const ToolStop &stopped) {
            rows.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("code"), stopped.code}, {QStringLiteral("detail"), stopped.detail}});
            if (stopped.code != QLatin1String("undo.alreadyOriginal"))
                ++failed;
        }
    }
    QJsonObject result;
    if (tried == 0) {
        result = {{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("undo.noBackup")}, {QStringLiteral("changed"), false}};
    } else if (tried == 1 && failed == 1) {
        const QJsonObject row = rows.first().toObject();
        result = {{QStringLiteral("ok"), false}, {QStringLiteral("code"), row.value(QLatin1String("code"))},
                  {QStringLiteral("detail"), row.value(QLatin1String("detail"))}, {QStringLiteral("changed"), false}};
    } else if (failed > 0 && undone == 0) {
        result = {{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("undo.failed")}, {QStringLiteral("changed"), false}};
    } else if (failed > 0) {
        result = {{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("undo.partial")}, {QStringLiteral("changed"), true}};
    } else if (undone == 0) {
        result = {{QStringLiteral("ok"), true}, {QStringLiteral("code"), QStringLiteral("undo.alreadyOriginal")}, {QStringLiteral("changed"), false}};
    } else {
        result = {{QStringLiteral("ok"), true}, {QStringLiteral("code"), actionName + QStringLiteral(".done")}, {QStringLiteral("changed"), true}};
    }
    result.insert(QStringLiteral("results"), rows);
    if (withState)
        result.insert(QStringLiteral("state"), toolsState());
    return result;
}

QJsonObject ToolScriptRun::undoAll()
{
    QFileInfoList files;
    // A folder in a backup's place is listed too: its undo reports it as damaged rather than the
    // run passing over the change it stood for.
    for (const QFileInfo &file : QDir(backupFolder()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (file.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0 && m_model.target(file.completeBaseName()))
            files.append(file);
    }
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    QStringList ids;
    for (const QFileInfo &file : std::as_const(files))
        ids << file.completeBaseName();
    return invokeUndo(ids, QStringLiteral("undoAll"), true);
}

} // namespace standin
