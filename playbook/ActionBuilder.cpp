#include "playbook/ActionBuilder.h"

#include "playbook/EngineProcess.h"
#include "playbook/PlaybookRegistry.h"

#include "platform/Registry.h"
#include "platform/WinPath.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace {

using Item = QHash<QString, QString>;

const QRegularExpression &hexDigitsPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-fA-F]+\\z"));
    return pattern;
}

bool refuse(QString *why, const QString &reason)
{
    *why = reason;
    return false;
}

bool hasText(const Item &item, const QString &key)
{
    return item.contains(key) && !item.value(key).trimmed().isEmpty();
}

bool sameWord(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

int valueKindFromTypeName(const QString &typeText)
{
    static const QHash<QString, int> kinds = {
        {QStringLiteral("REG_SZ"), RegistryValueKind::String},
        {QStringLiteral("STRING"), RegistryValueKind::String},
        {QStringLiteral("SZ"), RegistryValueKind::String},
        {QStringLiteral("REG_EXPAND_SZ"), RegistryValueKind::ExpandString},
        {QStringLiteral("EXPANDSTRING"), RegistryValueKind::ExpandString},
        {QStringLiteral("EXPAND_SZ"), RegistryValueKind::ExpandString},
        {QStringLiteral("REG_BINARY"), RegistryValueKind::Binary},
        {QStringLiteral("BINARY"), RegistryValueKind::Binary},
        {QStringLiteral("REG_QWORD"), RegistryValueKind::QWord},
        {QStringLiteral("QWORD"), RegistryValueKind::QWord},
        {QStringLiteral("REG_MULTI_SZ"), RegistryValueKind::MultiString},
        {QStringLiteral("MULTISTRING"), RegistryValueKind::MultiString},
        {QStringLiteral("MULTI_SZ"), RegistryValueKind::MultiString},
    };
    return kinds.value(typeText.trimmed().toUpper(), RegistryValueKind::DWord);
}

// The number of a DWord (32 bits) or QWord (64 bits) text: "0x" and hexadecimal digits, an
// unsigned decimal, or a signed decimal stored in two's complement; 0 for anything else and for a
// number that does not fit.
quint64 numberFromText(const QString &text, int bits)
{
    const quint64 mask = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    bool ok = false;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString rest = text.mid(2);
        const qulonglong value = hexDigitsPattern().match(rest).hasMatch() ? rest.toULongLong(&ok, 16) : 0;
        return ok && value <= mask ? value : 0;
    }
    const qulonglong unsignedValue = text.toULongLong(&ok, 10);
    if (ok && unsignedValue <= mask)
        return unsignedValue;
    const qlonglong signedValue = text.toLongLong(&ok, 10);
    const qlonglong lowest = bits == 64 ? std::numeric_limits<qlonglong>::min() : -(qlonglong(1) << (bits - 1));
    const qlonglong highest = bits == 64 ? std::numeric_limits<qlonglong>::max() : (qlonglong(1) << (bits - 1)) - 1;
    return ok && signedValue >= lowest && signedValue <= highest ? quint64(signedValue) & mask : 0;
}

QByteArray binaryFromText(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('-'));
    if (digits.size() % 2 == 0 && hexDigitsPattern().match(digits).hasMatch())
        return QByteArray::fromHex(digits.toLatin1());
    const QByteArray decoded = QByteArray::fromBase64(text.toUtf8());
    return decoded.isEmpty() ? text.toUtf8() : decoded;
}

bool buildRegistryValue(const Item &item, PlaybookAction &action, QString *why)
{
    if (!hasText(item, QStringLiteral("path")))
        return refuse(why, QStringLiteral("\"path\" is missing or blank"));
    action.kind = PlaybookActionKind::RegistryValue;
    action.path = normalizeRegistryPath(item.value(QStringLiteral("path")));
    action.valueName = item.value(QStringLiteral("value"));
    action.deleteValue = sameWord(item.value(QStringLiteral("operation"), QStringLiteral("set")), "delete");
    action.valueType = valueKindFromTypeName(item.value(QStringLiteral("type")));
    if (!action.deleteValue) {
        if (!item.contains(QStringLiteral("data")))
            return refuse(why, QStringLiteral("a value to set needs \"data\""));
        action.data = registryDataFromText(item.value(QStringLiteral("data")), action.valueType);
    }
    action.ignoreErrors = parseFlag(item.value(QStringLiteral("ignoreErrors")));
    return true;
}

bool buildRegistryKey(const Item &item, PlaybookAction &action, QString *why)
{
    if (!hasText(item, QStringLiteral("path")))
        return refuse(why, QStringLiteral("\"path\" is missing or blank"));
    action.kind = PlaybookActionKind::RegistryKey;
    action.path = normalizeRegistryPath(item.value(QStringLiteral("path")));
    // A key action on a hive's root would create or delete the whole hive. A path that does not
    // parse at all is left to fail where it is used.
    QString subKey;
    if (parseRegistryPath(action.path, nullptr, &subKey, nullptr) && registrySubKeyIsHiveRoot(subKey))
        return refuse(why, QStringLiteral("the path names a whole registry hive"));
    const QString operation = item.contains(QStringLiteral("operation")) ? item.value(QStringLiteral("operation")).trimmed()
                                                                         : QStringLiteral("delete");
    if (sameWord(operation, "delete"))
        action.deleteValue = true;
    else if (sameWord(operation, "add") || sameWord(operation, "create"))
        action.deleteValue = false;
    else
        return refuse(why, QStringLiteral("unknown operation \"%1\"").arg(operation));
    return true;
}

bool buildService(const Item &item, PlaybookAction &action, QString *why)
{
    if (!hasText(item, QStringLiteral("name")))
        return refuse(why, QStringLiteral("\"name\" is missing or blank"));
    action.kind = PlaybookActionKind::Service;
    action.serviceName = item.value(QStringLiteral("name"));
    bool isNumber = false;
    const int startup = item.value(QStringLiteral("startup")).toInt(&isNumber, 10);
    if (isNumber) {
        action.serviceStartType = startup;
    } else {
        const QString operation = item.value(QStringLiteral("operation"));
        if (!sameWord(operation, "stop") && !sameWord(operation, "disable"))
            return refuse(why, QStringLiteral("no whole-number \"startup\" and the operation \"%1\" is neither stop nor disable").arg(operation));
        action.serviceStartType = 4;
    }
    action.ignoreErrors = parseFlag(item.value(QStringLiteral("ignoreErrors")));
    return true;
}

bool buildScheduledTask(const Item &item, PlaybookAction &action, QString *why)
{
    if (!hasText(item, QStringLiteral("path")))
        return refuse(why, QStringLiteral("\"path\" is missing or blank"));
    action.kind = PlaybookActionKind::ScheduledTask;
    action.taskPath = item.value(QStringLiteral("path"));
    if (!action.taskPath.startsWith(QLatin1Char('\\')))
        action.taskPath.prepend(QLatin1Char('\\'));
    action.taskEnable = sameWord(item.value(QStringLiteral("operation"), QStringLiteral("disable")), "enable");
    action.ignoreErrors = parseFlag(item.value(QStringLiteral("ignoreErrors")));
    return true;
}

// The revert and status commands and the error flag, which every command item reads alike.
void readCommandExtras(const Item &item, PlaybookAction &action)
{
    action.revertCommand = item.contains(QStringLiteral("revertCommand")) ? item.value(QStringLiteral("revertCommand"))
                                                                          : item.value(QStringLiteral("revert"));
    action.statusCommand = item.value(QStringLiteral("statusCommand"));
    action.ignoreErrors = parseFlag(item.value(QStringLiteral("ignoreErrors")));
}

bool buildCommand(const Item &item, bool powerShell, const QString &relativePath, int itemIndex, PlaybookAction &action, QString *why)
{
    if (!hasText(item, QStringLiteral("command")))
        return refuse(why, QStringLiteral("\"command\" is missing or blank"));
    if (commandNeedsMissingFiles(item.value(QStringLiteral("command"))))
        return refuse(why, QStringLiteral("the command needs files the catalogue does not carry"));
    action.kind = PlaybookActionKind::Command;
    action.commandId = QStringLiteral("%1#%2:%3").arg(relativePath, QString::number(itemIndex), powerShell ? QStringLiteral("ps") : QStringLiteral("cmd"));
    action.powerShell = powerShell;
    action.command = item.value(QStringLiteral("command"));
    readCommandExtras(item, action);
    const QString tripleQuote = QStringLiteral("\"\"\"");
    if (powerShell && (action.command.contains(tripleQuote) || action.revertCommand.contains(tripleQuote)))
        return refuse(why, QStringLiteral("a PowerShell command holds three double quotes in a row"));
    return true;
}

bool buildRun(const Item &item, const QString &relativePath, int itemIndex, PlaybookAction &action, QString *why)
{
    if (!hasText(item, QStringLiteral("exe")))
        return refuse(why, QStringLiteral("\"exe\" is missing or blank"));
    if (commandNeedsMissingFiles(item.value(QStringLiteral("exe"))) || commandNeedsMissingFiles(item.value(QStringLiteral("args"))))
        return refuse(why, QStringLiteral("the command needs files the catalogue does not carry"));
    QString name = item.value(QStringLiteral("exe")).trimmed();
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return refuse(why, QStringLiteral("\"%1\" is not a bare program name").arg(name));
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".exe");
    if (name.section(QLatin1Char('.'), -1).compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0)
        return refuse(why, QStringLiteral("\"%1\" is not an .exe program").arg(name));

    QString found;
    const QString folder = systemFolder();
    for (const QString &place : {folder, platform::WinPath::join(folder, QStringLiteral("wbem"))}) {
        const QString candidate = platform::WinPath::join(place, name);
        if (QFileInfo(platform::WinPath::toLocal(candidate)).isFile()) {
            found = candidate;
            break;
        }
    }
    if (found.isEmpty())
        return refuse(why, QStringLiteral("\"%1\" is not in the system folder").arg(name));

    action.kind = PlaybookActionKind::Command;
    action.commandId = QStringLiteral("%1#%2:run").arg(relativePath, QString::number(itemIndex));
    action.command = QLatin1Char('"') + found + QLatin1Char('"');
    if (!item.value(QStringLiteral("args")).trimmed().isEmpty())
        action.command += QLatin1Char(' ') + item.value(QStringLiteral("args"));
    readCommandExtras(item, action);
    return true;
}

} // namespace

PlaybookAction buildPlaybookAction(const QString &tag, const QHash<QString, QString> &item, const QString &relativePath,
                                   int itemIndex, bool *ok, QString *refusal)
{
    if (ok)
        *ok = false;
    PlaybookAction action;
    QString why;
    const QString lowered = tag.toLower();
    bool built = false;
    if (lowered == QLatin1String("registryvalue"))
        built = buildRegistryValue(item, action, &why);
    else if (lowered == QLatin1String("registrykey"))
        built = buildRegistryKey(item, action, &why);
    else if (lowered == QLatin1String("service"))
        built = buildService(item, action, &why);
    else if (lowered == QLatin1String("scheduledtask"))
        built = buildScheduledTask(item, action, &why);
    else if (lowered == QLatin1String("cmd") || lowered == QLatin1String("powershell"))
        built = buildCommand(item, lowered == QLatin1String("powershell"), relativePath, itemIndex, action, &why);
    else if (lowered == QLatin1String("run"))
        built = buildRun(item, relativePath, itemIndex, action, &why);
    else
        why = QStringLiteral("the tag \"%1\" is not one the engine carries out").arg(tag);
    if (ok)
        *ok = built;
    if (refusal)
        *refusal = built ? QString() : why;
    return built ? action : PlaybookAction();
}

QByteArray registryDataFromText(const QString &text, int valueKind)
{
    const QString trimmed = text.trimmed();
    switch (valueKind) {
    case RegistryValueKind::String:
    case RegistryValueKind::ExpandString:
        return platform::RegValue::fromString(trimmed).data;
    case RegistryValueKind::Binary:
        return binaryFromText(trimmed);
    case RegistryValueKind::DWord:
        return platform::RegValue::fromDword(quint32(numberFromText(trimmed, 32))).data;
    case RegistryValueKind::QWord:
        return platform::RegValue::fromQword(numberFromText(trimmed, 64)).data;
    case RegistryValueKind::MultiString: {
        static const QRegularExpression separators(QStringLiteral("\\\\0|\\n"));
        return platform::RegValue::fromMultiString(trimmed.split(separators)).data;
    }
    default:
        return trimmed.toUtf8();
    }
}

bool parseFlag(const QString &text)
{
    const QString word = text.trimmed().toLower();
    return word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1");
}

QString normalizeRegistryPath(const QString &text)
{
    return QString(text).replace(QLatin1Char('/'), QLatin1Char('\\')).trimmed();
}

bool commandNeedsMissingFiles(const QString &text)
{
    return text.contains(QLatin1String("AtlasModules"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("AtlasDesktop"), Qt::CaseInsensitive) || text.contains(QLatin1String(".\\"));
}
