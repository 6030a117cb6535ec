// libFuzzer target: settings.ini as a user may have edited it by hand. The program reads it in
// memory, and what it reads must be what the toolkit's own INI reader reads from the same bytes:
// the same format error, the same keys and the same values, of the same types. Byte order marks
// and the white space after them are compared too, wherever they stand: the reader follows the
// toolkit's rule for them as a whole.

#include "fuzz/FuzzInput.h"
#include "platform/statefile/IniText.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzz::bytes(data, size);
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
