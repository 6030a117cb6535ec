#include "features/windowstools/Destinations.h"

#include <QHash>

QString destinationTarget(const QString &name)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("edgeRemove"), QStringLiteral("ms-settings:appsfeatures")},
        {QStringLiteral("edgeInstall"), QStringLiteral("https://www.microsoft.com/edge/download")},
        {QStringLiteral("storage"), QStringLiteral("ms-settings:storagesense")},
        {QStringLiteral("steam"), QStringLiteral("steam://settings/downloads")},
        {QStringLiteral("epic"), QStringLiteral("com.epicgames.launcher://")},
        {QStringLiteral("steamHelp"), QStringLiteral("https://help.steampowered.com/en/faqs/view/5AC5-8056-E88F-F3FF")},
        {QStringLiteral("epicHelp"), QStringLiteral("https://www.epicgames.com/help/c-32735058/c-Trending_0/epic-games-a14585910")},
        {QStringLiteral("nvidiaDownload"), QStringLiteral("https://www.nvidia.com/en-us/software/nvidia-app/")},
        {QStringLiteral("nvidiaDrivers"), QStringLiteral("https://www.nvidia.com/en-us/drivers/")},
        {QStringLiteral("amdDrivers"), QStringLiteral("https://www.amd.com/en/support/download/drivers.html")},
        {QStringLiteral("intelDrivers"),
         QStringLiteral("https://www.intel.com/content/www/us/en/download/785597/intel-arc-iris-xe-graphics-windows.html")},
        {QStringLiteral("xboxInstall"), QStringLiteral("ms-windows-store://pdp/?ProductId=9MV0B5HZVK9Z")},
        {QStringLiteral("gamebarInstall"), QStringLiteral("ms-windows-store://pdp/?ProductId=9NZKPSTSNW4P")},
        {QStringLiteral("network"), QStringLiteral("ms-settings:network-status")},
        {QStringLiteral("startupApps"), QStringLiteral("ms-settings:startupapps")},
        {QStringLiteral("gameMode"), QStringLiteral("ms-settings:gaming-gamemode")},
        {QStringLiteral("captures"), QStringLiteral("ms-settings:gaming-gamedvr")},
        {QStringLiteral("graphics"), QStringLiteral("ms-settings:display-advancedgraphics")},
        {QStringLiteral("power"), QStringLiteral("ms-settings:powersleep")},
        {QStringLiteral("displayAdvanced"), QStringLiteral("ms-settings:display-advanced")},
        {QStringLiteral("windowsUpdate"), QStringLiteral("ms-settings:windowsupdate")},
    };
    return table.value(name);
}
