// reg.exe: export of a key, with its subkeys, to a .reg file ("reg export <key> <file> [/y]
// [/reg:32|/reg:64]"), written as Windows writes it: UTF-16LE with a byte-order mark, the
// "Windows Registry Editor Version 5.00" header, one section per key.

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace standin {

namespace {

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// "hex(2):41,00,…" with the line breaks regedit puts after about 80 characters.
QString hexData(const QString &prefix, const QByteArray &data)
{
    QString out = prefix;
    int column = int(prefix.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QString byte = QStringLiteral("%1").arg(quint8(data[i]), 2, 16, QLatin1Char('0'));
        out += byte;
        column += 2;
        if (i + 1 < data.size()) {
            out += QLatin1Char(',');
            ++column;
            if (column > 76) {
                out += QStringLiteral("\\\r\n  ");
                column = 2;
            }
        }
    }
    return out;
}

QString valueLine(const platform::RegValueEntry &entry)
{
    const QString name = entry.name.isEmpty() ? QStringLiteral("@") : quoted(entry.name);
    const platform::RegValue &v = entry.value;
    QString data;
    switch (v.type) {
    case platform::RegType::Sz:
        data = quoted(v.toString());
        break;
    case platform::RegType::Dword:
        data = QStringLiteral("dword:%1").arg(v.toDword(), 8, 16, QLatin1Char('0'));
        break;
    case platform::RegType::Binary:
        data = hexData(QStringLiteral("hex:"), v.data);
        break;
    default:
        data = hexData(QStringLiteral("hex(%1):").arg(v.type, 0, 16), v.data);
        break;
    }
    return name + QLatin1Char('=') + data + QStringLiteral("\r\n");
}

bool exportKey(platform::Registry &registry, platform::RegHive hive, const QString &key, platform::RegView view, QString *text)
{
    QList<platform::RegValueEntry> values;
    if (registry.enumValues(hive, key, &values, view) != 0)
        return false;
    *text += QStringLiteral("[") + platform::hiveName(hive) + QLatin1Char('\\') + key + QStringLiteral("]\r\n");
    for (const platform::RegValueEntry &value : values)
        *text += valueLine(value);
    *text += QStringLiteral("\r\n");
    QStringList subKeys;
    registry.enumSubKeys(hive, key, &subKeys, view);
    for (const QString &sub : subKeys)
        exportKey(registry, hive, key + QLatin1Char('\\') + sub, view, text);
    return true;
}

} // namespace

bool regHandler(const Invocation &invocation, Reply &reply)
{
    QStringList args = invocation.arguments;
    if (args.size() < 3 || args[0].compare(QLatin1String("export"), Qt::CaseInsensitive) != 0)
        return false;
    bool overwrite = false;
    platform::RegView view = platform::RegView::Native;
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString option = args[i].toLower();
        if (option == QLatin1String("/y"))
            overwrite = true;
        else if (option == QLatin1String("/reg:32"))
            view = platform::RegView::Wow64_32;
        else if (option != QLatin1String("/reg:64"))
            return false;
    }
    const QString keyPath = args[1];
    const qsizetype slash = keyPath.indexOf(QLatin1Char('\\'));
    platform::RegHive hive;
    if (!platform::hiveFromName(slash < 0 ? keyPath : keyPath.left(slash), &hive)) {
        fail(reply, 1, QStringLiteral("ERROR: Invalid key name.\r\nType \"REG EXPORT /?\" for usage.\r\n"));
        return true;
    }
    const QString key = slash < 0 ? QString() : keyPath.mid(slash + 1);
    // The file as Windows names it, or already a path of the machine's drive.
    const QString file = platform::WinPath::isAbsolute(args[2]) ? platform::WinPath::toLocal(args[2]) : args[2];
    if (file.isEmpty() || !QDir::isAbsolutePath(file) || platform::WinPath::toWindows(file).isEmpty()) {
        fail(reply, 1, QStringLiteral("ERROR: The system cannot find the path specified.\r\n"));
        return true;
    }

    platform::Registry &registry = platform::registry();
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
    if (!exportKey(registry, hive, key, view, &text)) {
        fail(reply, 1, QStringLiteral("ERROR: The system was unable to find the specified registry key or value.\r\n"));
        return true;
    }
    if (QFileInfo::exists(file) && !overwrite) {
        // Without /y reg.exe asks on the console; nobody answers a program started this way.
        fail(reply, 1, QStringLiteral("File %1 already exists. Overwrite (Yes/No)? The operation was canceled by the user.\r\n")
                           .arg(args[2]));
        return true;
    }
    QFile out(file);
    if (!QFileInfo(file).absoluteDir().exists() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(reply, 1, QStringLiteral("ERROR: Access is denied.\r\n"));
        return true;
    }
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    if (out.write(bytes) != bytes.size()) {
        fail(reply, 1, QStringLiteral("ERROR: Error accessing the registry.\r\n"));
        return true;
    }
    writeOutput(reply, QStringLiteral("The operation completed successfully.\r\n"));
    return true;
}

} // namespace standin
