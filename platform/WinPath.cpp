#include "platform/WinPath.h"

#include "platform/Machine.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace platform::WinPath {

namespace {

QString withBackslashes(const QString &path)
{
    QString copy = path;
    copy.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return copy;
}

bool hasDrive(const QString &path)
{
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 128;
}

} // namespace

bool isUnc(const QString &path)
{
    const QString p = withBackslashes(path);
    return p.startsWith(QLatin1String("\\\\")) && p.size() > 2 && p[2] != QLatin1Char('\\');
}

bool isAbsolute(const QString &path)
{
    if (isUnc(path))
        return true;
    return hasDrive(path) && path.size() >= 3 && (path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}

QChar driveLetter(const QString &path)
{
    return hasDrive(path) ? path[0].toUpper() : QChar();
}

QString normalise(const QString &path)
{
    QString p = withBackslashes(path.trimmed());
    QString prefix;
    if (isUnc(p)) {
        prefix = QStringLiteral("\\\\");
        p = p.mid(2);
    } else if (hasDrive(p)) {
        prefix = QString(p[0].toUpper()) + QLatin1Char(':');
        p = p.mid(2);
    }
    QString out;
    out.reserve(p.size());
    for (const QChar c : p) {
        if (c == QLatin1Char('\\') && out.endsWith(QLatin1Char('\\')))
            continue;
        out.append(c);
    }
    if (out.size() > 1 && out.endsWith(QLatin1Char('\\')))
        out.chop(1);
    return prefix + out;
}

QString join(const QString &base, const QString &relative)
{
    if (base.isEmpty())
        return normalise(relative);
    if (relative.isEmpty())
        return normalise(base);
    return normalise(base + QLatin1Char('\\') + relative);
}

QString fileName(const QString &path)
{
    const QString p = normalise(path);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        return hasDrive(p) ? p.mid(2) : p;
    return p.mid(slash + 1);
}

QString parent(const QString &path)
{
    const QString p = normalise(path);
    if (hasDrive(p) && p.size() == 3)
        return {}; // a drive's root has no parent
    const qsizetype slash = p.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        return {};
    if (slash == 2 && hasDrive(p))
        return p.left(3);
    return p.left(slash);
}

bool equals(const QString &a, const QString &b)
{
    return normalise(a).compare(normalise(b), Qt::CaseInsensitive) == 0;
}

bool startsWith(const QString &path, const QString &folder)
{
    const QString p = normalise(path);
    QString f = normalise(folder);
    if (!p.startsWith(f, Qt::CaseInsensitive))
        return false;
    if (p.size() == f.size() || f.endsWith(QLatin1Char('\\')))
        return true;
    return p[f.size()] == QLatin1Char('\\');
}

QString fullPath(const QString &path)
{
    QString p = withBackslashes(path);
    if (p.startsWith(QLatin1String("\\\\?\\")))
        return p;
    QString prefix;
    if (p.startsWith(QLatin1String("\\\\"))) {
        prefix = QStringLiteral("\\\\");
        p = p.mid(2);
    } else if (hasDrive(p)) {
        prefix = p.left(2);
        p = p.mid(2);
    }
    const bool rooted = p.startsWith(QLatin1Char('\\'));
    QStringList parts;
    for (const QString &part : p.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty() && parts.last() != QLatin1String(".."))
                parts.removeLast();
            else if (!rooted && prefix.isEmpty())
                parts.append(part);
            continue;
        }
        parts.append(part);
    }
    return prefix + (rooted && !prefix.startsWith(QLatin1String("\\\\")) ? QStringLiteral("\\") : QString())
           + parts.join(QLatin1Char('\\'));
}

std::wstring toLongPath(const QString &path)
{
    const QString longPrefix = QStringLiteral("\\\\?\\");
    if (withBackslashes(path).startsWith(longPrefix))
        return withBackslashes(path).toStdWString();
    const QString clean = fullPath(path);
    if (clean.size() < 248)
        return clean.toStdWString();
    if (clean.startsWith(QLatin1String("\\\\")))
        return (QStringLiteral("\\\\?\\UNC\\") + clean.mid(2)).toStdWString();
    return (longPrefix + clean).toStdWString();
}

QString toLocal(const QString &windowsPath)
{
    if (!isAbsolute(windowsPath) || !Machine::isInstalled())
        return windowsPath;
    const QString p = normalise(windowsPath);
    QString local;
    QString rest;
    if (isUnc(p)) {
        // Network shares of the machine live in one folder beside its drives.
        local = Machine::current().driveRoot(QLatin1Char('C'));
        if (local.isEmpty())
            return {};
        local = QFileInfo(local).path() + QStringLiteral("/UNC");
        rest = p.mid(2);
    } else {
        local = Machine::current().driveRoot(driveLetter(p));
        if (local.isEmpty())
            return {};
        rest = p.mid(3);
    }
    const QStringList parts = rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    bool matching = true;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            local = QFileInfo(local).path();
            continue;
        }
        QString name = part;
        // The name as given is the entry where one is spelled so: Windows has no two names that
        // differ only in case. Only another spelling needs the folder's listing, which costs a
        // read of the whole folder at every step of every path.
        if (matching && !QFileInfo::exists(local + QLatin1Char('/') + part)) {
            const QStringList entries = QDir(local).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const QString &e) {
                return e.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (found != entries.cend())
                name = *found;
            else
                matching = false;
        }
        local += QLatin1Char('/') + name;
    }
    return local;
}

QString toWindows(const QString &localPath)
{
    if (!Machine::isInstalled())
        return {};
    const QString clean = QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString root = Machine::current().driveRoot(QLatin1Char(letter));
        if (root.isEmpty())
            continue;
        const QString cleanRoot = QDir::cleanPath(root);
        if (clean == cleanRoot)
            return QString(QLatin1Char(letter)) + QStringLiteral(":\\");
        if (clean.startsWith(cleanRoot + QLatin1Char('/')))
            return QString(QLatin1Char(letter)) + QStringLiteral(":\\") + withBackslashes(clean.mid(cleanRoot.size() + 1));
    }
    return {};
}

QString shown(const QString &localPath)
{
    const QString windows = toWindows(localPath);
    return windows.isEmpty() ? QDir::toNativeSeparators(localPath) : windows;
}

} // namespace platform::WinPath
