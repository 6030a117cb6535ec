// libFuzzer target: the auto clicker's stored configuration and profiles. What reads is within
// every limit, and reads back the same from the form it is saved in (compact JSON text).

#include "features/input/AutoClickerConfig.h"
#include "fuzz/FuzzInput.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

void requireStored(const AutoClickerConfig &config)
{
    fuzz::require(sameConfig(config, clampConfig(config)));
    fuzz::require(sameConfig(configFromMap(configToMap(config)), config));
    fuzz::require(config.points.size() <= AutoClickerConfig::kMaxPoints);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    AutoClickerConfig config;
    if (configFromText(text, &config))
        requireStored(config);
    const QMap<QString, QVariant> profiles = profilesFromText(text);
    fuzz::require(profiles.size() <= kMaxClickerProfiles);
    QVariantMap saved;
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        fuzz::require(clickerProfileName(it.key()) == it.key());
        requireStored(configFromMap(it.value().toMap()));
        saved.insert(it.key(), it.value());
    }
    const QString savedText = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(saved)).toJson(QJsonDocument::Compact));
    fuzz::require(profilesFromText(savedText).keys() == profiles.keys());
    return 0;
}
