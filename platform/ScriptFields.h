#pragma once

#include <QString>
#include <QStringView>

// The line answers of the program's scripts: one record a line, its fields separated by "|". A
// field that comes from the machine (a disk's name, a BIOS version) may itself hold a "|" or a
// line break, so the scripts write "%", "|" and every control character of a field as "%" and
// two upper-case hex digits, and the reader takes each field back exactly. A field without those
// characters reads as it was printed.
namespace platform::ScriptFields {

QString escape(QStringView field);
// "%" and two hex digits (either case) become their character; any other "%" stays as it is.
QString unescape(QStringView field);

} // namespace platform::ScriptFields
