#pragma once

#include <QString>

// What the engine caught: failures inside the engine are thrown as a QString message, or as
// PlaybookNoRollback when a change has no automatic rollback; anything else that escapes a
// primitive (a standard exception, an unknown one) is turned into a message too.
struct EngineFailure
{
    QString message;
    bool noRollback = false;
};

// The failure being handled. Call only inside a catch block: a QString as thrown, a
// PlaybookNoRollback's message, a standard exception's what() read as UTF-8, else
// "Unknown error".
EngineFailure caughtEngineFailure();
