#pragma once

#include "features/core/AppPaths.h"

#include <QDir>
#include <QSettings>

// The settings store the input tools, the auto clicker and the overlay open afresh for each read
// and write: "settings.ini" in the application-data folder.
inline QString settingsStorePath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("settings.ini"));
}
