#pragma once

#include <QString>

// The Windows build as the tweak guard compares it: "CurrentBuild" of the key
// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion, a full stop and its "UBR" ("22631.4317"); the build alone when
// "UBR" cannot be read; empty when "CurrentBuild" cannot be read, does not fit the 128-byte
// buffer Windows reads it into, or is not a decimal number in the range of a 32-bit signed
// integer. An update changes it, so does a cumulative update that only raises the revision.
QString windowsBuildText();
