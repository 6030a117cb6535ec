#include "features/leftovers/LeftoverPath.h"

#include "platform/Machine.h"
#include "platform/WinPath.h"

#include <QDir>

namespace {

bool startsWithDrive(const QString &path)
{
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].unicode() < 128 && path[0].isLetter();
}

} // namespace

QString cleanSteamPath(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root;
    QString rest;
    if (startsWithDrive(text) && text.size() >= 3 && text[2] == QLatin1Char('/')) {
        root = text.left(3);
        rest = text.mid(2);
    } else if (text.startsWith(QLatin1String("//")) && text.size() > 2 && text[2] != QLatin1Char('/')) {
        root = QStringLiteral("//");
        rest = text.mid(1);
    } else {
        return QDir::cleanPath(text);
    }
    // Cleaned as a rooted path, so that ".." stops at the root instead of being kept or eating
    // the drive letter.
    QString cleaned = QDir::cleanPath(rest);
    while (cleaned == QLatin1String("/..") || cleaned.startsWith(QLatin1String("/../")))
        cleaned = cleaned.mid(3);
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("/");
    if (root.size() == 2) // a share: "//" + "server/share/…"
        return cleaned == QLatin1String("/") ? root : root + cleaned.mid(1);
    return root + cleaned.mid(1);
}

bool isRelativeSteamPath(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (startsWithDrive(text))
        return !(text.size() >= 3 && text[2] == QLatin1Char('/'));
    return !(text.startsWith(QLatin1String("//")) && text.size() > 2 && text[2] != QLatin1Char('/'));
}

QString nativeSteamPath(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text;
}

QString pathKey(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString key = cleanSteamPath(trimmed).toLower();
    while (key.size() >= 4 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

bool parseAppId(const QString &text, quint32 *out)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + quint64(c.unicode() - '0');
    }
    if (value < 1 || value > 4294967295ULL)
        return false;
    if (QString::number(value) != text)
        return false;
    if (out)
        *out = quint32(value);
    return true;
}

QString localSteamPath(const QString &path)
{
    if (!platform::Machine::isInstalled() || !platform::WinPath::isAbsolute(path))
        return {};
    return platform::WinPath::toLocal(path);
}
