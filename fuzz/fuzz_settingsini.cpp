// libFuzzer target: settings.ini as a user may have edited it by hand. The program reads it in
// memory, and what it reads must be what the toolkit's own INI reader reads from the same bytes:
// the same format error, the same keys and the same values, of the same types.

#include "fuzz/FuzzInput.h"
#include "platform/statefile/IniText.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzz::bytes(data, size);
    // Whether the toolkit keeps a byte order mark that does not open the file as part of a name
    // depends on where it stands (kept at the start of the first key, dropped after a section):
    // not compared.
    if (text.indexOf("\xEF\xBB\xBF", 1) != -1)
        return 0;
    // Nor is the first key right after the mark that opens the file, when a vertical tab or a
    // form feed begins it: the toolkit keeps that character in the key there, and drops it at the
    // start of every other line.
    if (text.startsWith("\xEF\xBB\xBF") && text.size() > 3 && (text.at(3) == '\v' || text.at(3) == '\f'))
        return 0;
    QMap<QString, QVariant> values;
    const bool ok = IniText::parse(text, &values);

    // The toolkit keeps what it read of a file by its path, so each input has a path of its own.
    static QTemporaryDir scratch;
    static quint64 count = 0;
    const QString path = QDir(scratch.path()).filePath(QStringLiteral("settings-%1.ini").arg(++count));
    {
        QFile file(path);
        fuzz::require(scratch.isValid() && file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    }
    {
        const QSettings settings(path, QSettings::IniFormat);
        fuzz::require(ok == (settings.status() != QSettings::FormatError));
        const QStringList keys = settings.allKeys();
        fuzz::require(QStringList(values.keys()) == keys);
        for (const QString &key : keys) {
            // The toolkit lists keys as they stand in the text but looks each one up in a form of
            // its own, without empty parts ("a//b" as "a/b", which may be another key), and
            // refuses the empty key: for such a key it is no reference.
            if (key.isEmpty() || key.startsWith(QLatin1Char('/')) || key.endsWith(QLatin1Char('/'))
                || key.contains(QLatin1String("//")))
                continue;
            const QVariant theirs = settings.value(key);
            const QVariant &mine = values[key];
            fuzz::require(mine.metaType() == theirs.metaType() && mine == theirs);
        }
    }
    QFile::remove(path);
    return 0;
}
