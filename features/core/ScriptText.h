#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

// Text another process hands the program to keep and show: a script's detail or error message,
// a value it printed. Its length is that process's choice, and a page lays out every character
// it is given (a megabyte of it stalls the window for seconds and fills it with text), so what
// is kept of such a text is cut to a length a page can show.
inline constexpr qsizetype kScriptTextLimit = 600;
// A path a script printed stays whole up to the longest path Windows has: a longer text names no
// file of the machine, and a shorter cut would name another one.
inline constexpr qsizetype kScriptPathLimit = 32767;
// The most of one output channel of a script the program reads: 1 MiB; a script that writes
// more is stopped there. Its readers parse what they read on the GUI thread (a megabyte of JSON
// takes some 10 ms there), and no answer of the program's scripts comes near it.
inline constexpr qsizetype kScriptOutputLimit = 1048576;

// The first `limit` characters of the text, or fewer: a cut never splits a secret, an item of
// the machine's identity or a word (IdentityMask::safeHead), nor a surrogate pair.
QString scriptTextHead(const QString &text, qsizetype limit = kScriptTextLimit);

// The error text a run ends with when the program it ran wrote more than kScriptOutputLimit
// bytes on a channel and was stopped there (platform/ProcessOutput.h): in place of what the
// program wrote on its standard error, as a start failure's description is.
QString scriptOutputTooLargeText();
// Whether a run's error text says it was stopped so: the runners give exactly that text then.
bool isScriptOutputTooLarge(const QString &errorText);

// A script's JSON answer (an object or an array) with every text in it cut where it is read: the
// values of the keys named in pathKeys to kScriptPathLimit, every other text, keys included, to
// kScriptTextLimit. Undefined when it is longer than kScriptOutputLimit or is no JSON document.
QJsonValue parseScriptJson(const QByteArray &json, const QStringList &pathKeys = {});

// The fields of one line of a line answer: split at "|", each taken back from the scripts'
// escaping (platform/ScriptFields.h), trimmed and cut to kScriptTextLimit.
QStringList scriptLineFields(QStringView line);
