#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QString>

// Windows' own switch for a start-up entry, kept under
// Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\<kind> of a hive (kind "Run",
// "Run32", "StartupFolder"), in the 64-bit view; bit 0 of the first byte set means disabled.

// The value's bytes; empty when the key or the value is missing, a call fails, or the value is not
// REG_BINARY or holds more than 64 bytes.
QByteArray readStartupApproved(platform::RegHive hive, const QString &kind, const QString &name);
// Creates the key when missing and writes the bytes as a binary value; false when a call fails.
bool writeStartupApproved(platform::RegHive hive, const QString &kind, const QString &name, const QByteArray &bytes);
