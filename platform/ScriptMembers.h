#pragma once

#include "platform/statefile/StateFile.h"

#include <QString>

// The members a script declares it reads of a JSON file it keeps, on a line of its own:
// "$Name = @('Path:String', 'Existed:Boolean', …)", each with the .NET type it reads the member
// as. The program and the stand-in for PowerShell judge the script's files by the one reading of
// that line, so that a file one takes the other takes too.
namespace platform {

// Each member of the line "$<variable> = @(…)" with the JSON type its .NET type reads from (a
// type the reading does not know: any); none when the script has no such line.
StateFile::JsonMembers scriptJsonMembers(const QString &script, const QString &variable);

} // namespace platform
