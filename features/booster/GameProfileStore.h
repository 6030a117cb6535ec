#pragma once

#include <QVariantList>

class SettingsFile;

// The game profiles in the settings store: the settings array "gameProfiles", each entry with
// "name", "exe", "exePath" and "profile".

// The stored profiles in order, each {name, exe, exePath, profile, detected: false}. A value that
// is no text reads as empty text; an entry that names neither a game nor an executable is left
// out, as is everything beyond the first kMaxGameProfiles entries (a count no user reaches), so
// a damaged array never costs the load more than that. A profile whose mode is none of the
// boost modes is kept: its game simply gets the global mode.
QVariantList readGameProfiles(SettingsFile &settings);
// Writes the profiles' four stored keys; other keys ("detected", "installPath") are not stored.
// Entries of an earlier, longer list beyond the new count stay in the store and are never read.
void writeGameProfiles(SettingsFile &settings, const QVariantList &profiles);

inline constexpr int kMaxGameProfiles = 1000;
