#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The programs that start with Windows, as Task Manager lists them: the string values of three
// Run keys and the files of the two Startup folders, each on or off by Explorer's StartupApproved
// store.

// The Run key an entry's runKey names: 0 HKCU Run, 1 HKLM Run, 2 HKLM's 32-bit Run.
struct StartupRunKey
{
    platform::RegHive hive;
    QString subKey;
    QString approved; // "Run" or "Run32"
    QString location; // "HKCU\Run", "HKLM\Run", "HKLM\Run (32-bit)"
};
const QList<StartupRunKey> &startupRunKeys();

// The suffix an older version appended to the Startup-folder files it turned off.
extern const QString kStartupDisabledSuffix;

// Joins the parts of an entry's id.
QString startupItemId(const QStringList &parts);
// Whether StartupApproved bytes say on: none, or bit 0 of the first byte clear.
bool startupApprovedEnabled(const QByteArray &bytes);
// The whole scan: Run keys in table order, then the per-user and the all-users Startup folder,
// sorted by name (letter case ignored). Reads the registry and the file system only; a key or
// folder that cannot be read adds nothing. Run on a pool thread.
QVariantList collectStartupItems();
// Security software the program never turns off: by the executable's file name, by the name
// SecurityHealth, or by a command inside "\Windows Defender\".
bool isSecuritySoftwareEntry(const QString &name, const QString &command);
bool startupItemNameLess(const QVariantMap &a, const QVariantMap &b);
