#include "features/booster/GameProfileStore.h"
#include "platform/statefile/SettingsFile.h"

#include <QVariantMap>

namespace {

const QString kArray = QStringLiteral("gameProfiles");
const QStringList kStoredKeys = {QStringLiteral("name"), QStringLiteral("exe"), QStringLiteral("exePath"), QStringLiteral("profile")};

// The stored value as text; lists, maps and other non-text values read as empty.
QString storedText(const QVariant &value)
{
    return value.canConvert<QString>() && value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList
            && value.typeId() != QMetaType::QVariantMap
        ? value.toString()
        : QString();
}

} // namespace

QVariantList readGameProfiles(SettingsFile &settings)
{
    QVariantList profiles;
    const int count = std::min(settings.beginReadArray(kArray), kMaxGameProfiles);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        QVariantMap profile;
        for (const QString &key : kStoredKeys)
            profile.insert(key, storedText(settings.value(key)));
        if (profile.value(QStringLiteral("name")).toString().trimmed().isEmpty()
            && profile.value(QStringLiteral("exe")).toString().trimmed().isEmpty())
            continue;
        profile.insert(QStringLiteral("detected"), false);
        profiles.append(profile);
    }
    settings.endArray();
    return profiles;
}

void writeGameProfiles(SettingsFile &settings, const QVariantList &profiles)
{
    settings.beginWriteArray(kArray, int(profiles.size()));
    for (int i = 0; i < profiles.size(); ++i) {
        settings.setArrayIndex(i);
        const QVariantMap profile = profiles.at(i).toMap();
        for (const QString &key : kStoredKeys)
            settings.setValue(key, profile.value(key).toString());
    }
    settings.endArray();
}
