#pragma once

// Whether this process runs elevated under another account than the one of the desktop shell
// (an administrator's password was typed at the elevation prompt): its changes to the current
// user's settings would then land in the other account's profile. False when the process is not
// elevated, no shell runs, or either account cannot be read.
bool elevatedAsOtherUser();
