#pragma once

#include "features/systools/SupportBundle.h"
#include "fuzz/FuzzInput.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// For the targets of what the support bundle copies: the bundle of a log or a report (and nothing
// else), built for a user "Player" whose home folder is C:\Users\Player, and the check that no
// text of a copied value still names that folder.
namespace fuzz {

inline QJsonObject supportBundleOf(const QVariantList &optimizationLog, const QVariantMap &lastPerformanceReport)
{
    SupportBundleInputs in;
    in.identity.userName = QStringLiteral("Player");
    in.identity.homeFolders = {QStringLiteral("C:\\Users\\Player"), QStringLiteral("/home/sim/C/Users/Player")};
    in.optimizationLog = optimizationLog;
    in.lastPerformanceReport = lastPerformanceReport;
    return buildSupportBundle(in);
}

// Whether the text names the home folder: C:\Users\Player with either separator (or several),
// in any case, ending where a folder's name ends: at the end of the text, a separator, a blank
// (of ASCII: a no-break space may be part of a name), a mark that ends a path in running text,
// or a full stop that ends the text or a word. "C:\Users\Playervx" or "C:\Users\Player.old" is another folder.
inline bool namesHomeFolder(const QString &text)
{
    QString path;
    for (const QChar c : text) {
        const QChar normal = c == QLatin1Char('/') ? QLatin1Char('\\') : c;
        if (normal != QLatin1Char('\\') || !path.endsWith(QLatin1Char('\\')))
            path += normal;
    }
    static const QString home = QStringLiteral("C:\\Users\\Player");
    for (qsizetype at = path.indexOf(home, 0, Qt::CaseInsensitive); at >= 0; at = path.indexOf(home, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + home.size();
        if (end == path.size())
            return true;
        const QChar next = path.at(end);
        if (QStringLiteral(" \t\n\v\f\r\\:*?\"<>|,;'()[]{}").contains(next))
            return true;
        if (next == QLatin1Char('.') && (end + 1 == path.size() || QStringLiteral(" \t\n\v\f\r").contains(path.at(end + 1))))
            return true;
    }
    return false;
}

inline void requireNoHomeFolder(const QJsonValue &value)
{
    if (value.isString()) {
        require(!namesHomeFolder(value.toString()));
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            requireNoHomeFolder(item);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            requireNoHomeFolder(it.value());
    }
}

// Every key of the object is one of keys.
inline void requireOnlyKeys(const QJsonObject &object, const QStringList &keys)
{
    for (const QString &key : object.keys())
        require(keys.contains(key));
}

} // namespace fuzz
