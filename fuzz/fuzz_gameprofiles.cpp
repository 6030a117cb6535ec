// libFuzzer target: the game-profile import, a JSON file the user chooses, on top of an empty list
// or of two profiles (the first byte). A refused text changes nothing; a taken one only appends
// profiles that keep the import's rules, with names unique ignoring case; its export imports
// again without a refusal, and adds nothing on top of the list it came from.

#include "features/booster/BoostPolicy.h"
#include "features/booster/GameDetection.h"
#include "features/booster/GameProfileTransfer.h"
#include "fuzz/FuzzInput.h"

#include <QRegularExpression>

namespace {

const GameProfileRules &rules()
{
    static const GameProfileRules rules{[](const QString &mode) { return boostModes().contains(mode); }, isNeverGame};
    return rules;
}

QVariantMap profile(const char *name, const char *exe, const char *exePath, const char *mode)
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("exe"), QString::fromUtf8(exe)},
            {QStringLiteral("exePath"), QString::fromUtf8(exePath)},
            {QStringLiteral("profile"), QString::fromUtf8(mode)}};
}

QString field(const QVariant &profile, const char *key)
{
    return profile.toMap().value(QLatin1String(key)).toString();
}

void requireValid(const QVariant &p)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    const QString name = field(p, "name");
    const QString exe = field(p, "exe");
    const QString exePath = field(p, "exePath");
    fuzz::require(!name.isEmpty() && name.size() <= 120 && name == name.trimmed() && !name.contains(control));
    fuzz::require(exe.size() <= 260 && exe == exe.trimmed() && isExecutableFileName(exe) && !isNeverGame(exe));
    fuzz::require(exePath.size() <= 32767 && !exePath.contains(control));
    fuzz::require(exePath.isEmpty() || (fileNameOfPath(exePath).compare(exe, Qt::CaseInsensitive) == 0 && !isNetworkPath(exePath)));
    fuzz::require(boostModes().contains(field(p, "profile")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t choice = fuzz::takeChoice(data, size);
    QVariantList before;
    if (choice & 1) {
        before = {profile("Half-Life 2", "hl2.exe", "C:\\Games\\Half-Life 2\\hl2.exe", "fps"),
                  profile("Portal", "portal.exe", "", "balanced")};
    }
    const GameProfileImport result = importGameProfiles(fuzz::text(data, size), before, rules());
    if (result.refusal != GameProfileImport::Refusal::None) {
        fuzz::require(result.profiles == before && result.added == 0);
        return 0;
    }
    fuzz::require(result.added >= 0 && result.profiles.size() == before.size() + result.added && result.profiles.mid(0, before.size()) == before);
    for (qsizetype i = 0; i < result.profiles.size(); ++i) {
        requireValid(result.profiles.at(i));
        for (qsizetype j = 0; j < i; ++j)
            fuzz::require(field(result.profiles.at(i), "name").compare(field(result.profiles.at(j), "name"), Qt::CaseInsensitive) != 0);
    }

    const QString exported = QString::fromUtf8(gameProfilesJson(result.profiles));
    fuzz::require(importGameProfiles(exported, result.profiles, rules()).added == 0);
    const GameProfileImport again = importGameProfiles(exported, {}, rules());
    fuzz::require(again.refusal == GameProfileImport::Refusal::None && again.profiles.size() == result.profiles.size());
    for (qsizetype i = 0; i < again.profiles.size(); ++i) {
        for (const char *key : {"name", "exe", "profile"})
            fuzz::require(field(again.profiles.at(i), key) == field(result.profiles.at(i), key));
    }
    return 0;
}
