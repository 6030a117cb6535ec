#pragma once

#include <QStringList>

// Where the browsers and the Epic Games Launcher keep their caches, found by looking at the disk
// (LOCALAPPDATA and APPDATA, read on every call). Absolute paths with forward slashes, in the
// file system's order, not de-duplicated; empty when the base folders are not set.

// Profile folders of Chrome, Edge and Brave, then of Opera and Opera GX.
QStringList chromiumProfileDirs();
// Cache folders of these browsers and of every Firefox profile.
QStringList browserCacheDirs();
// The launcher's web-cache folders.
QStringList epicWebCacheDirs();
