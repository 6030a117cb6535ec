#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

class TestMachine;

// Steam's files written from their formats, for tests and benchmarks: KeyValues text
// (libraryfolders.vdf in both layouts, app manifests) and the binary app-information cache.
namespace SteamFixture {

struct Library
{
    QString path;
    QList<quint32> apps;
    bool appsBlock = true;
};

// libraryfolders.vdf: the current layout (a block per library with "path" and "apps"), or the
// old one (a plain "N" "path" pair per library).
QByteArray libraryFolders(const QList<Library> &libraries, bool oldLayout = false);
QByteArray appManifest(quint32 appId, const QString &installdir);
// A KeyValues text quoting and escaping as Steam writes it.
QString quoted(const QString &text);

// Builds a binary KeyValues block for one appinfo.vdf record; keys are strings, or indexes into
// the writer's string table with magic 0x07564429.
class AppInfoWriter
{
public:
    explicit AppInfoWriter(quint32 magic);

    // A well-formed record: appinfo/common/name and appinfo/config/installdir (either may be
    // empty to leave it out), with a few values of other types around them.
    void addApp(quint32 appId, const QString &name, const QString &installdir, int padding = 0);
    // A record with the given KeyValues bytes after the fixed header (use the key helpers).
    void addRecord(quint32 appId, const QByteArray &block);
    // Record bytes as they are, size field included (for framing faults).
    void addRaw(const QByteArray &bytes);

    // The key as this version stores it (zero-terminated text or a table index).
    QByteArray key(const QByteArray &name);
    QByteArray block(const QByteArray &name, const QByteArray &content);
    QByteArray text(const QByteArray &name, const QByteArray &value);
    QByteArray int32(const QByteArray &name, quint32 value);
    QByteArray int64(const QByteArray &name, quint64 value);
    QByteArray wide(const QByteArray &name, const QString &value);
    static QByteArray end() { return QByteArray(1, '\x08'); }

    int headerSize() const;
    // The file; with magic 0x07564429 the string table follows the records and the header
    // points at it. endMarker appends the app id 0 that ends the list.
    QByteArray bytes(bool endMarker = true) const;

private:
    quint32 m_magic;
    QByteArray m_records;
    QList<QByteArray> m_strings;
};

// App ids in ascending order, joined by commas.
QString idText(const QSet<quint32> &ids);

// Little-endian integers.
QByteArray u32(quint32 value);
QByteArray u64(quint64 value);

// Writes a file at a Windows path of the machine, creating its folders.
void writeFile(TestMachine &machine, const QString &windowsPath, const QByteArray &bytes);
void makeFolder(TestMachine &machine, const QString &windowsPath);
// Removes a folder of the machine with everything in it (links are removed, not followed).
void removeFolder(TestMachine &machine, const QString &windowsPath);

} // namespace SteamFixture
