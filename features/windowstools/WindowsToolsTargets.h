#pragma once

#include <QList>
#include <QString>

struct PlaybookTweak;

// The registry values the Windows tools' script changes, read from the script itself, so that the
// tweak guard can tell a change the user made through the Windows tools from one Windows reverted.

struct RegistryTarget
{
    QString path; // canonical (canonicalRegistryPath)
    QString name; // the value name as the script writes it; empty for the key's default value
};

// A registry key path in one form: backslashes, no trailing backslash, the root key in its short
// form without a colon (HKCU, HKCR, HKLM, HKU; any other root as written, upper case), all in
// lower case. "HKCU:\Software\X", "HKEY_CURRENT_USER/Software/X/" → "hkcu\software\x".
QString canonicalRegistryPath(const QString &path);

// The targets a script text names: its top-level variables that hold a registry path
// ($GameBar = 'HKCU:\...') and the entries of its tweak map (@{Path=$GameBar; Name='...'}), in
// script order. An entry whose variable the script does not define is left out.
QList<RegistryTarget> parseWindowsToolsTargets(const QString &script);

// The targets of the script the program ships (":/tools/windows-tools.ps1"), read once per
// process; empty when the script is not there.
const QList<RegistryTarget> &windowsToolsRegistryTargets();

// Whether a registry value or key action of the tweak meets a target: the same canonical path,
// and for a value the same value name ignoring case.
bool tweakTouchesTarget(const PlaybookTweak &tweak, const QList<RegistryTarget> &targets);
