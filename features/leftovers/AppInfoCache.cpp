#include "features/leftovers/AppInfoCache.h"

#include "features/leftovers/InstalledApps.h"

#include <QIODevice>
#include <QtEndian>

namespace {

bool readExactly(QIODevice &device, char *buffer, qint64 size)
{
    return device.read(buffer, size) == size;
}

bool readU32(QIODevice &device, quint32 *value)
{
    uchar bytes[4];
    if (!readExactly(device, reinterpret_cast<char *>(bytes), 4))
        return false;
    *value = qFromLittleEndian<quint32>(bytes);
    return true;
}

bool equalsWord(QByteArrayView key, const char *word)
{
    return key.compare(QByteArrayView(word), Qt::CaseInsensitive) == 0;
}

// The table of key strings of version 0x07564429: views into table, in file order. The count is
// the file's word, so nothing is reserved for it: only strings actually found take room.
bool loadStringTable(QIODevice &device, qint64 fileSize, qint64 tableOffset, QByteArray &table,
                     QList<QByteArrayView> &strings)
{
    // "T + 3 below S", written so that no value from the file is added to.
    if (tableOffset < 16 || tableOffset > fileSize - 4)
        return false;
    const qint64 returnTo = device.pos();
    if (!device.seek(tableOffset))
        return false;
    table = device.read(qMin(fileSize - tableOffset, AppInfoFormat::chunkLimit));
    const qint64 length = table.size();
    if (length < 4)
        return false;
    const quint32 count = qFromLittleEndian<quint32>(table.constData());
    if (count > length)
        return false;
    if (count > 0) {
        if (length <= 4)
            return false;
        qint64 start = 4;
        for (quint32 i = 0; i < count; ++i) {
            if (start >= length)
                return false;
            const char *zero = static_cast<const char *>(memchr(table.constData() + start, 0, size_t(length - start)));
            if (!zero)
                return false;
            const qint64 stop = zero - table.constData();
            strings.append(QByteArrayView(table.constData() + start, stop - start));
            start = stop + 1;
        }
    }
    return device.seek(returnTo);
}

// The record list read through a buffer of large reads: most records are a few kilobytes, and a
// device call per field would cost more than the walk. Positions are file offsets.
class RecordReader
{
public:
    RecordReader(QIODevice &device, qint64 start)
        : m_device(device)
        , m_start(start)
    {
    }

    qint64 position() const { return m_start + m_pos; }

    bool readU32(quint32 *value)
    {
        if (!fill(4))
            return false;
        *value = qFromLittleEndian<quint32>(m_buffer.constData() + m_pos);
        m_pos += 4;
        return true;
    }

    bool skip(qint64 bytes)
    {
        if (m_buffer.size() - m_pos >= bytes) {
            m_pos += bytes;
            return true;
        }
        const qint64 target = position() + bytes;
        m_buffer.clear();
        m_pos = 0;
        m_start = target;
        return m_device.seek(target);
    }

    // The next bytes, valid until the next call; null when the device has fewer.
    const char *take(qint64 bytes)
    {
        if (!fill(bytes))
            return nullptr;
        const char *data = m_buffer.constData() + m_pos;
        m_pos += bytes;
        return data;
    }

private:
    static constexpr qint64 chunk = 1 << 20;

    bool fill(qint64 bytes)
    {
        const qint64 left = m_buffer.size() - m_pos;
        if (left >= bytes)
            return true;
        m_buffer.remove(0, m_pos);
        m_start += m_pos;
        m_pos = 0;
        const qint64 want = qMax(bytes, chunk) - left;
        m_buffer.resize(left + want);
        const qint64 got = m_device.read(m_buffer.data() + left, want);
        m_buffer.resize(left + qMax<qint64>(got, 0));
        return m_buffer.size() >= bytes;
    }

    QIODevice &m_device;
    QByteArray m_buffer;
    qint64 m_start;
    qint64 m_pos = 0;
};

} // namespace

bool walkBinaryKeyValues(KvWalkState &state, int depth, QList<QByteArrayView> &path)
{
    for (;;) {
        if (state.position >= state.end)
            return false;
        const uchar type = uchar(state.data[state.position++]);
        if (type == 0x08 || type == 0x0B)
            return true;
        QByteArrayView key;
        if (state.strings) {
            if (state.end - state.position < 4)
                return false;
            const quint32 index = qFromLittleEndian<quint32>(state.data + state.position);
            state.position += 4;
            if (index >= quint32(state.strings->size()))
                return false;
            key = state.strings->at(index);
        } else {
            const char *begin = state.data + state.position;
            const char *zero = static_cast<const char *>(memchr(begin, 0, size_t(state.end - state.position)));
            if (!zero)
                return false;
            key = QByteArrayView(begin, zero - begin);
            state.position += key.size() + 1;
        }
        switch (type) {
        case 0x00: {
            if (depth == AppInfoFormat::maxDepth)
                return false;
            path.append(key);
            // Which of the two blocks that hold what is read this is, worked out once per block
            // rather than for every value inside it.
            const KvWalkState::Section outer = state.section;
            state.section = KvWalkState::Section::Other;
            if (path.size() == 2 && equalsWord(path[0], "appinfo")) {
                if (equalsWord(path[1], "common"))
                    state.section = KvWalkState::Section::Common;
                else if (equalsWord(path[1], "config"))
                    state.section = KvWalkState::Section::Config;
            }
            if (!walkBinaryKeyValues(state, depth + 1, path))
                return false;
            state.section = outer;
            path.removeLast();
            break;
        }
        case 0x01: {
            const char *begin = state.data + state.position;
            const char *zero = static_cast<const char *>(memchr(begin, 0, size_t(state.end - state.position)));
            if (!zero)
                return false;
            const QByteArrayView value(begin, zero - begin);
            state.position += value.size() + 1;
            if (state.section == KvWalkState::Section::Common && equalsWord(key, "name"))
                state.name = QString::fromUtf8(value).trimmed();
            else if (state.section == KvWalkState::Section::Config && equalsWord(key, "installdir"))
                state.installDir = QString::fromUtf8(value).trimmed();
            break;
        }
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x06:
            if (state.end - state.position < 4)
                return false;
            state.position += 4;
            break;
        case 0x05: {
            if (state.end - state.position < 2)
                return false;
            bool ended = false;
            while (state.end - state.position >= 2) {
                const bool zero = state.data[state.position] == 0 && state.data[state.position + 1] == 0;
                state.position += 2;
                if (zero) {
                    ended = true;
                    break;
                }
            }
            if (!ended)
                return false;
            break;
        }
        case 0x07:
        case 0x0A:
            if (state.end - state.position < 8)
                return false;
            state.position += 8;
            break;
        default:
            return false;
        }
    }
}

bool readAppInfoCache(QIODevice &device, const QSet<quint32> &wantedAppIds, const QSet<QString> &wantedFolderKeys,
                      AppInfoIndex &index)
{
    if (!device.isOpen() || device.isSequential() || !device.seek(0))
        return false;
    const qint64 fileSize = device.size();
    quint32 magic = 0;
    quint32 universe = 0;
    if (!readU32(device, &magic) || !readU32(device, &universe))
        return false;
    if (magic != AppInfoFormat::magic27 && magic != AppInfoFormat::magic28 && magic != AppInfoFormat::magic29)
        return false;
    const qint64 headerSize = magic == AppInfoFormat::magic27 ? 40 : 60;
    qint64 bound = fileSize;

    QByteArray table;
    QList<QByteArrayView> strings;
    const bool hasTable = magic == AppInfoFormat::magic29;
    if (hasTable) {
        uchar offsetBytes[8];
        if (!readExactly(device, reinterpret_cast<char *>(offsetBytes), 8))
            return false;
        const qint64 tableOffset = qFromLittleEndian<qint64>(offsetBytes);
        if (!loadStringTable(device, fileSize, tableOffset, table, strings))
            return false;
        bound = tableOffset;
    }

    const bool walkAll = !wantedFolderKeys.isEmpty();
    RecordReader reader(device, device.pos());
    QList<QByteArrayView> path;
    for (;;) {
        if (bound - reader.position() < 4)
            return true;
        quint32 appId = 0;
        quint32 size = 0;
        if (!reader.readU32(&appId))
            return false;
        if (appId == 0)
            return true;
        if (!reader.readU32(&size))
            return false;
        if (qint64(size) < headerSize || qint64(size) > bound - reader.position())
            return false;
        if (!walkAll && !wantedAppIds.contains(appId)) {
            if (!reader.skip(size))
                return false;
            continue;
        }
        if (qint64(size) > AppInfoFormat::chunkLimit)
            return false;
        const char *record = reader.take(size);
        if (!record)
            return false;

        KvWalkState state;
        state.data = record;
        state.position = headerSize;
        state.end = size;
        state.strings = hasTable ? &strings : nullptr;
        path.clear();
        if (!walkBinaryKeyValues(state, 0, path))
            continue;
        const QString folderKey = installDirKey(state.installDir);
        if (!folderKey.isEmpty() && wantedFolderKeys.contains(folderKey)) {
            auto known = index.appIdByFolder.constFind(folderKey);
            index.appIdByFolder.insert(folderKey,
                                       known == index.appIdByFolder.constEnd() || *known == appId ? appId : 0);
            if (!state.name.isEmpty())
                index.namesById.insert(appId, state.name);
        } else if (!state.name.isEmpty() && wantedAppIds.contains(appId)) {
            index.namesById.insert(appId, state.name);
        }
    }
}
