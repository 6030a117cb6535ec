#include "tests/support/SteamFixture.h"

#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

namespace SteamFixture {

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QString idText(const QSet<quint32> &ids)
{
    QList<quint32> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList text;
    for (const quint32 id : sorted)
        text.append(QString::number(id));
    return text.join(QLatin1Char(','));
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray libraryFolders(const QList<Library> &libraries, bool oldLayout)
{
    QString text = QStringLiteral("\"libraryfolders\"\n{\n");
    if (oldLayout)
        text += QStringLiteral("\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n");
    for (int i = 0; i < libraries.size(); ++i) {
        const Library &library = libraries[i];
        const QString index = quoted(QString::number(i));
        if (oldLayout) {
            text += QLatin1Char('\t') + index + QStringLiteral("\t\t") + quoted(library.path) + QLatin1Char('\n');
            continue;
        }
        text += QLatin1Char('\t') + index + QStringLiteral("\n\t{\n\t\t\"path\"\t\t") + quoted(library.path)
            + QStringLiteral("\n\t\t\"label\"\t\t\"\"\n");
        if (library.appsBlock) {
            text += QStringLiteral("\t\t\"apps\"\n\t\t{\n");
            for (const quint32 app : library.apps)
                text += QStringLiteral("\t\t\t") + quoted(QString::number(app)) + QStringLiteral("\t\t\"1024\"\n");
            text += QStringLiteral("\t\t}\n");
        }
        text += QStringLiteral("\t}\n");
    }
    text += QStringLiteral("}\n");
    return text.toUtf8();
}

QByteArray appManifest(quint32 appId, const QString &installdir)
{
    return (QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t") + quoted(QString::number(appId))
            + QStringLiteral("\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"Some Game\"\n\t\"installdir\"\t\t")
            + quoted(installdir) + QStringLiteral("\n\t\"StateFlags\"\t\t\"4\"\n}\n"))
        .toUtf8();
}

AppInfoWriter::AppInfoWriter(quint32 magic)
    : m_magic(magic)
{
}

int AppInfoWriter::headerSize() const
{
    return m_magic == 0x07564427 ? 40 : 60;
}

QByteArray AppInfoWriter::key(const QByteArray &name)
{
    if (m_magic != 0x07564429)
        return name + '\0';
    qsizetype index = m_strings.indexOf(name);
    if (index < 0) {
        m_strings.append(name);
        index = m_strings.size() - 1;
    }
    return u32(quint32(index));
}

QByteArray AppInfoWriter::block(const QByteArray &name, const QByteArray &content)
{
    return QByteArray(1, '\x00') + key(name) + content + end();
}

QByteArray AppInfoWriter::text(const QByteArray &name, const QByteArray &value)
{
    return QByteArray(1, '\x01') + key(name) + value + '\0';
}

QByteArray AppInfoWriter::int32(const QByteArray &name, quint32 value)
{
    return QByteArray(1, '\x02') + key(name) + u32(value);
}

QByteArray AppInfoWriter::int64(const QByteArray &name, quint64 value)
{
    return QByteArray(1, '\x07') + key(name) + u64(value);
}

QByteArray AppInfoWriter::wide(const QByteArray &name, const QString &value)
{
    QByteArray bytes(1, '\x05');
    bytes += key(name);
    for (const QChar c : value)
        bytes += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
    return bytes + QByteArray(2, '\0');
}

void AppInfoWriter::addApp(quint32 appId, const QString &name, const QString &installdir, int padding)
{
    QByteArray common = text("type", "Game");
    if (!name.isNull())
        common += text("name", name.toUtf8());
    common += int32("metacritic_score", 88);
    QByteArray config = int64("contenttype", 3);
    if (!installdir.isNull())
        config += text("installdir", installdir.toUtf8());
    QByteArray extended;
    for (int i = 0; i < padding; ++i)
        extended += text("k" + QByteArray::number(i % 64), QByteArray(24, 'x'));
    const QByteArray appinfo = int32("appid", appId) + block("common", common) + block("config", config)
        + block("extended", extended);
    addRecord(appId, block("appinfo", appinfo) + end());
}

void AppInfoWriter::addRecord(quint32 appId, const QByteArray &kvBlock)
{
    // The fixed header: info state, change time, token, text digest, change number (and the binary
    // digest from 0x07564428 on); the reader skips it.
    const QByteArray header(headerSize(), '\x5A');
    const QByteArray body = header + kvBlock;
    m_records += u32(appId) + u32(quint32(body.size())) + body;
}

void AppInfoWriter::addRaw(const QByteArray &bytes)
{
    m_records += bytes;
}

QByteArray AppInfoWriter::bytes(bool endMarker) const
{
    QByteArray file = u32(m_magic) + u32(1);
    const QByteArray records = m_records + (endMarker ? u32(0) : QByteArray());
    if (m_magic != 0x07564429)
        return file + records;
    const quint64 tableOffset = quint64(16 + records.size());
    file += u64(tableOffset) + records + u32(quint32(m_strings.size()));
    for (const QByteArray &string : m_strings)
        file += string + '\0';
    return file;
}

void writeFile(TestMachine &machine, const QString &windowsPath, const QByteArray &bytes)
{
    const QString local = machine.local(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    QFile file(local);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void makeFolder(TestMachine &machine, const QString &windowsPath)
{
    QDir().mkpath(machine.local(windowsPath));
}

void removeFolder(TestMachine &machine, const QString &windowsPath)
{
    QDir(machine.local(windowsPath)).removeRecursively();
}

} // namespace SteamFixture
