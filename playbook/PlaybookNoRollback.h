#pragma once

#include <QString>

// Thrown by value when a change cannot be taken back automatically (a deleted registry key, a
// command without a revert command); the message tells the user to use the Windows restore point.
// Ordinary failures inside the engine are thrown as a plain QString.
struct PlaybookNoRollback
{
    QString message;
};
