#pragma once

#include <QString>
#include <QVariantMap>

// The gaming-related Windows settings as the Windows tools page shows them, read from the
// registry: gameMode ("on", "off"), bgRecording ("on", "off", "policyOff"), build (0 when
// unreadable), windowed and vrr ("on", "off", "default", "unsupported" before build 22621) and
// hags ("on", "off", "default"). Values that cannot be read fall back to Windows' defaults.
QVariantMap readGamingSettings();

// The name of an effective power mode number; "unknown" for any number Windows does not define.
QString powerModeText(int mode);
