#pragma once

#include <QString>
#include <QStringList>

// Reading the PowerShell scripts the program runs, as far as the stand-in needs to recognise them:
// statements and single-quoted string literals, with PowerShell's own rules for both.
namespace standin::PowerShellScript {

// PowerShell ends a single-quoted string at any of the five single-quote characters: the
// apostrophe and U+2018 to U+201B.
bool isSingleQuote(QChar c);

// Reads the single-quoted literal that starts at *pos: two quote characters in a row (any two of
// the five) stand for the second one; any other quote character ends the literal. On success
// *pos is just past the closing quote. False when *pos holds no quote or the literal never ends.
bool readSingleQuoted(const QString &text, qsizetype *pos, QString *value);

// The script's statements: split at ";" and line ends outside string literals, braces,
// brackets and parentheses, trimmed, empty ones left out. Empty when a literal or a bracket is
// left open (PowerShell would not parse the script).
QStringList statements(const QString &script);

// Whether statement is exactly pattern, where "%Q" stands for one single-quoted literal and "%N"
// for a whole decimal number; the literals' values and the numbers land in *values, in order.
bool match(const QString &pattern, const QString &statement, QStringList *values);

// The statement the program puts before every script (progress records off, UTF-8 output).
bool isPreamble(const QString &statement);

} // namespace standin::PowerShellScript
