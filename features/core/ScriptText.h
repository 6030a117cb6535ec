#pragma once

#include <QString>

// Text another process hands the program to keep and show: a script's detail or error message,
// a value it printed. Its length is that process's choice, and a page lays out every character
// it is given (a megabyte of it stalls the window for seconds and fills it with text), so what
// is kept of such a text is cut to a length a page can show.
inline constexpr qsizetype kScriptTextLimit = 600;

// The first `limit` characters of the text, one fewer when the last of them would be the first
// half of a surrogate pair.
QString scriptTextHead(const QString &text, qsizetype limit = kScriptTextLimit);
