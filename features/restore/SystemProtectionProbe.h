#pragma once

#include <QString>

// Whether System Protection is on for the drive whose root is driveRoot ("C:/" or "C:\"): "on",
// "off" (also when a policy turns System Restore off) or "unknown". Reads the registry and the
// drive's volume name only; changes nothing, posts nothing, throws nothing. Runs on a worker.
QString readSystemProtectionState(const QString &driveRoot);
