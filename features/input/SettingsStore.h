#pragma once

#include "features/core/AppPaths.h"
#include "platform/statefile/SettingsFile.h"

#include <QDir>

// The settings store the input tools, the auto clicker and the overlay open a handle on for each
// read and write (SettingsFile): "settings.ini" in the application-data folder.
inline QString settingsStorePath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("settings.ini"));
}
