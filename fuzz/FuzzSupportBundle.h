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

inline void requireNoHomeFolder(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        require(!text.contains(QLatin1String("C:\\Users\\Player"), Qt::CaseInsensitive)
                && !text.contains(QLatin1String("C:/Users/Player"), Qt::CaseInsensitive));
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
