#include "platform/sim/SimSystemInfo.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform::sim {

SimSystemInfo::SimSystemInfo(const QString &root, const QString &machineFile)
    : m_root(root)
    , m_file(machineFile)
{
}

bool SimSystemInfo::isElevated()
{
    if (const int forcedHere = m_elevationOverride.load(); forcedHere >= 0)
        return forcedHere == 1;
    const QByteArray forced = qgetenv("PACEFIRE_SIM_ELEVATED");
    if (!forced.isEmpty())
        return forced == "1";
    return m_file.read().value(QStringLiteral("session")).toObject().value(QStringLiteral("elevated")).toBool();
}

QString SimSystemInfo::userSid()
{
    return m_file.read().value(QStringLiteral("user")).toObject().value(QStringLiteral("sid")).toString();
}

QString SimSystemInfo::userName()
{
    return m_file.read().value(QStringLiteral("user")).toObject().value(QStringLiteral("name")).toString();
}

QString SimSystemInfo::hostName()
{
    return m_file.read().value(QStringLiteral("hostName")).toString();
}

WindowsVersion SimSystemInfo::windowsVersion()
{
    const QJsonObject w = m_file.read().value(QStringLiteral("windows")).toObject();
    WindowsVersion v;
    v.major = quint32(w.value(QStringLiteral("major")).toInt(10));
    v.minor = quint32(w.value(QStringLiteral("minor")).toInt(0));
    v.build = quint32(w.value(QStringLiteral("build")).toInt());
    v.ubr = quint32(w.value(QStringLiteral("ubr")).toInt());
    v.productName = w.value(QStringLiteral("productName")).toString();
    v.displayVersion = w.value(QStringLiteral("displayVersion")).toString();
    v.editionId = w.value(QStringLiteral("editionId")).toString();
    return v;
}

QString SimSystemInfo::processorArchitecture()
{
    return m_file.read().value(QStringLiteral("architecture")).toString(QStringLiteral("x64"));
}

QString SimSystemInfo::systemLocaleName()
{
    return m_file.read().value(QStringLiteral("locale")).toString(QStringLiteral("en-US"));
}

quint32 SimSystemInfo::oemCodePage()
{
    // Windows picks the OEM code page from the system locale: Central European languages get
    // 852, the others simulated here the United States' 437.
    const QString locale = systemLocaleName();
    for (const char *language : {"pl", "cs", "sk", "hu"}) {
        if (locale.startsWith(QLatin1String(language), Qt::CaseInsensitive))
            return 852;
    }
    return 437;
}

QString SimSystemInfo::knownFolder(KnownFolder folder)
{
    const QString c = m_root + QStringLiteral("/C");
    const QString profile = c + QStringLiteral("/Users/") + userName();
    switch (folder) {
    case KnownFolder::SystemDrive:
        return c;
    case KnownFolder::Windows:
        return c + QStringLiteral("/Windows");
    case KnownFolder::System32:
        return c + QStringLiteral("/Windows/System32");
    case KnownFolder::ProgramData:
        return c + QStringLiteral("/ProgramData");
    case KnownFolder::ProgramFiles:
        return c + QStringLiteral("/Program Files");
    case KnownFolder::ProgramFilesX86:
        return c + QStringLiteral("/Program Files (x86)");
    case KnownFolder::UserProfile:
        return profile;
    case KnownFolder::RoamingAppData:
        return profile + QStringLiteral("/AppData/Roaming");
    case KnownFolder::LocalAppData:
        return profile + QStringLiteral("/AppData/Local");
    case KnownFolder::LocalAppDataLow:
        return profile + QStringLiteral("/AppData/LocalLow");
    case KnownFolder::Temp:
        return profile + QStringLiteral("/AppData/Local/Temp");
    case KnownFolder::Desktop:
        return profile + QStringLiteral("/Desktop");
    case KnownFolder::Documents:
        return profile + QStringLiteral("/Documents");
    case KnownFolder::Downloads:
        return profile + QStringLiteral("/Downloads");
    case KnownFolder::StartMenuPrograms:
        return profile + QStringLiteral("/AppData/Roaming/Microsoft/Windows/Start Menu/Programs");
    case KnownFolder::Startup:
        return profile + QStringLiteral("/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup");
    case KnownFolder::CommonStartMenuPrograms:
        return c + QStringLiteral("/ProgramData/Microsoft/Windows/Start Menu/Programs");
    case KnownFolder::CommonStartup:
        return c + QStringLiteral("/ProgramData/Microsoft/Windows/Start Menu/Programs/StartUp");
    }
    return {};
}

} // namespace platform::sim
