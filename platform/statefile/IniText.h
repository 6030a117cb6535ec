#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// The toolkit's INI format (QSettings::IniFormat), read from bytes in memory. QSettings reads
// only files, and the copy of the text it would need on disk cannot be written when the disk is
// full: the settings would look damaged exactly when nothing is wrong with them. This reader
// gives what QSettings gives for the same text: the same keys ("group/key"), the same values
// (text, lists of texts, and the "@ByteArray(…)", "@Variant(…)" and other forms it writes), and
// the format error it reports when it opens the file: a section without its "]". (A line that is
// neither a section, a comment nor a key with "=" is skipped, as QSettings skips it; it reports
// one only once a value is asked for.)
namespace IniText {

// The keys and values of the text; false when QSettings opening it would report a format error
// (what could be read is in *values all the same).
bool parse(const QByteArray &text, QMap<QString, QVariant> *values);

} // namespace IniText
