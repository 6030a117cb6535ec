#pragma once

#include <QString>

// The program's Start-menu shortcut, below a Programs folder of the Start menu.
inline constexpr char kStartMenuShortcut[] = "Pacefire/Pacefire.lnk";

// The program's application user model identifier: the process sets it at start-up, and the
// shortcut carries it, so that the taskbar takes both for one application.
QString appUserModelId();

// Stamps the identifier onto the existing shortcut in the all-users Programs folder and saves
// it; never creates the shortcut. False when the shortcut is missing, cannot be opened for
// writing, or the property or the file cannot be written.
bool registerStartMenuShortcut();
