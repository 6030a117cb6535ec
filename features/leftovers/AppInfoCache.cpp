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

bool equalsWord(QByteArrayView key, QByteArrayView word)
{
    return key.size() == word.size() && key.compare(word, Qt::CaseInsensitive) == 0;
}

// The first zero byte in [begin, end), or null. Nearly every value of a record is a short string,
// too short for memchr's set-up to pay: eight bytes are tested at a time, in a word.
const char *findZero(const char *begin, const char *end)
{
    const char *p = begin;
    while (end - p >= 8) {
        const quint64 word = qFromLittleEndian<quint64>(p);
        // A zero byte's high bit survives the subtraction; the lowest one found is the first zero.
        const quint64 zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
        if (zeros)
            return p + (qCountTrailingZeroBits(zeros) >> 3);
        p += 8;
    }
    for (; p < end; ++p) {
        if (*p == 0)
            return p;
    }
    return nullptr;
}

// What a key means to the walk, in any letter case: most keys mean nothing to it.
enum KeyRole : quint8 { NoRole, AppInfoKey, CommonKey, ConfigKey, NameKey, InstallDirKey };

quint8 roleOf(QByteArrayView key)
{
    switch (key.size()) {
    case 4:
        return equalsWord(key, "name") ? NameKey : NoRole;
    case 6:
        return equalsWord(key, "common") ? CommonKey : equalsWord(key, "config") ? ConfigKey : NoRole;
    case 7:
        return equalsWord(key, "appinfo") ? AppInfoKey : NoRole;
    case 10:
        return equalsWord(key, "installdir") ? InstallDirKey : NoRole;
    default:
        return NoRole;
    }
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
// device call per field would cost more than the walk. Positions are file offsets. The buffer is
// made once and refilled in place: a fresh megabyte per refill costs more in page faults than
// reading it.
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
        if (m_size - m_pos >= bytes) {
            m_pos += bytes;
            return true;
        }
        const qint64 target = position() + bytes;
        m_size = 0;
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
        const qint64 left = m_size - m_pos;
        if (left >= bytes)
            return true;
        // Room for the whole of what is asked (a record may be larger than a chunk), grown only
        // for such a record.
        const qint64 capacity = qMax(bytes, chunk);
        if (m_buffer.size() < capacity)
            m_buffer.resize(capacity);
        if (left > 0 && m_pos > 0)
            memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(left));
        m_start += m_pos;
        m_pos = 0;
        m_size = left;
        const qint64 got = m_device.read(m_buffer.data() + left, m_buffer.size() - left);
        m_size += qMax<qint64>(got, 0);
        return m_size >= bytes;
    }

    QIODevice &m_device;
    QByteArray m_buffer;
    qint64 m_size = 0;
    qint64 m_start;
    qint64 m_pos = 0;
};

// The wanted install folders as bytes, for the records whose folder is plain ASCII (nearly all):
// their key is then found in the record's bytes without decoding it.
class FolderKeys
{
public:
    explicit FolderKeys(const QSet<QString> &wanted)
        : m_wanted(wanted)
    {
        for (const QString &key : wanted) {
            const bool ascii = std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
            if (!ascii || key.isEmpty())
                continue;
            m_ascii.insert(key.toLatin1());
            if (m_lengths.size() <= key.size())
                m_lengths.resize(key.size() + 1);
            m_lengths[key.size()] = true;
        }
    }

    // The record's installDirKey() when it is wanted, else an empty string: as installDirKey() of
    // the value decoded from UTF-8 and trimmed.
    QString wantedKey(QByteArrayView raw)
    {
        if (!isAscii(raw)) {
            const QString key = installDirKey(QString::fromUtf8(raw).trimmed());
            return m_wanted.contains(key) ? key : QString();
        }
        // For ASCII the decoding changes nothing, and the white space that trimming removes is
        // the tab to carriage return and the space.
        const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
        const char *const text = raw.data();
        const qsizetype size = raw.size();
        qsizetype start = 0;
        while (start < size && isSpace(text[start]))
            ++start;
        while (start < size && isSeparator(text[start]))
            ++start;
        while (start < size && isSpace(text[start]))
            ++start;
        // The first segment, lowered as it is found, then its trailing white space dropped.
        if (m_lowered.size() < size)
            m_lowered.resize(size);
        char *const lowered = m_lowered.data();
        qsizetype length = 0;
        for (qsizetype i = start; i < size && !isSeparator(text[i]); ++i) {
            const char c = text[i];
            lowered[length++] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
        }
        while (length > 0 && isSpace(lowered[length - 1]))
            --length;
        // Most folders are told apart by their length alone.
        if (length == 0 || length >= m_lengths.size() || !m_lengths.at(length))
            return {};
        const QByteArray key = QByteArray::fromRawData(lowered, length);
        return m_ascii.contains(key) ? QString::fromLatin1(key) : QString();
    }

private:
    static bool isAscii(QByteArrayView bytes)
    {
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        for (; end - p >= 8; p += 8) {
            if (qFromLittleEndian<quint64>(p) & 0x8080808080808080ULL)
                return false;
        }
        for (; p < end; ++p) {
            if (uchar(*p) >= 0x80)
                return false;
        }
        return true;
    }

    const QSet<QString> &m_wanted;
    QSet<QByteArray> m_ascii;
    // Whether a wanted ASCII key has this length.
    QList<bool> m_lengths;
    QByteArray m_lowered;
};

// Whether a record of a string-table version may name a wanted install folder. Its installdir, if
// it has one, is the text value after one of the installdir keys, and such a value is the type
// byte 0x01 and the key's four-byte index: every place those five bytes appear is tried. Other
// bytes may look the same; they cost only a walk of the record that proves them wrong.
bool mayNameWantedFolder(const char *record, qint64 from, qint64 size, const QList<quint32> &installDirKeys, FolderKeys &folders)
{
    for (const quint32 key : installDirKeys) {
        uchar index[4];
        qToLittleEndian(key, index);
        const char *const end = record + size;
        const char *at = record + from + 1;
        while (end - at >= 4) {
            at = static_cast<const char *>(memchr(at, index[0], size_t(end - at)));
            if (!at || end - at < 4)
                break;
            if (at[-1] == 0x01 && memcmp(at, index, 4) == 0) {
                const char *value = at + 4;
                const char *zero = findZero(value, end);
                if (zero && !folders.wantedKey(QByteArrayView(value, zero - value)).isEmpty())
                    return true;
            }
            ++at;
        }
    }
    return false;
}

} // namespace

bool walkBinaryKeyValues(KvWalkState &state, int depth, QList<QByteArrayView> &path)
{
    // Every value of every record passes through here: the position and the section stay in
    // locals, which the byte reads could otherwise be taken to alias, and go back to the state
    // around a nested block and at the end.
    const char *const data = state.data;
    const qint64 end = state.end;
    const QByteArrayView *const table = state.strings ? state.strings->constData() : nullptr;
    const quint32 tableSize = state.strings ? quint32(state.strings->size()) : 0;
    const quint8 *const roles = table ? state.roles : nullptr;
    const KvWalkState::Section section = state.section;
    qint64 position = state.position;
    const auto leave = [&](bool ended) {
        state.position = position;
        return ended;
    };
    for (;;) {
        if (position >= end)
            return leave(false);
        const uchar type = uchar(data[position++]);
        if (type == 0x08 || type == 0x0B)
            return leave(true);
        QByteArrayView key;
        qint64 keyIndex = -1;
        if (table) {
            if (end - position < 4)
                return leave(false);
            const quint32 index = qFromLittleEndian<quint32>(data + position);
            position += 4;
            if (index >= tableSize)
                return leave(false);
            key = table[index];
            keyIndex = index;
        } else {
            const char *begin = data + position;
            const char *zero = findZero(begin, data + end);
            if (!zero)
                return leave(false);
            key = QByteArrayView(begin, zero - begin);
            position += key.size() + 1;
        }
        const auto role = [&] { return roles ? roles[keyIndex] : roleOf(key); };
        switch (type) {
        case 0x00: {
            if (depth == AppInfoFormat::maxDepth)
                return leave(false);
            path.append(key);
            // Which of the two blocks that hold what is read this is, worked out once per block
            // rather than for every value inside it.
            state.section = KvWalkState::Section::Other;
            if (path.size() == 2 && roleOf(path[0]) == AppInfoKey) {
                const quint8 inner = role();
                if (inner == CommonKey)
                    state.section = KvWalkState::Section::Common;
                else if (inner == ConfigKey)
                    state.section = KvWalkState::Section::Config;
            }
            state.position = position;
            if (!walkBinaryKeyValues(state, depth + 1, path))
                return false;
            position = state.position;
            state.section = section;
            path.removeLast();
            break;
        }
        case 0x01: {
            const char *begin = data + position;
            const char *zero = findZero(begin, data + end);
            if (!zero)
                return leave(false);
            const QByteArrayView value(begin, zero - begin);
            position += value.size() + 1;
            if (section == KvWalkState::Section::Common) {
                if (role() == NameKey)
                    state.name = value;
            } else if (section == KvWalkState::Section::Config) {
                if (role() == InstallDirKey)
                    state.installDir = value;
            }
            break;
        }
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x06:
            if (end - position < 4)
                return leave(false);
            position += 4;
            break;
        case 0x05: {
            if (end - position < 2)
                return leave(false);
            bool ended = false;
            while (end - position >= 2) {
                const bool zero = data[position] == 0 && data[position + 1] == 0;
                position += 2;
                if (zero) {
                    ended = true;
                    break;
                }
            }
            if (!ended)
                return leave(false);
            break;
        }
        case 0x07:
        case 0x0A:
            if (end - position < 8)
                return leave(false);
            position += 8;
            break;
        default:
            return leave(false);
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
    QList<quint8> roles;
    QList<quint32> installDirKeys;
    roles.reserve(strings.size());
    for (const QByteArrayView &string : std::as_const(strings)) {
        roles.append(roleOf(string));
        if (roles.last() == InstallDirKey)
            installDirKeys.append(quint32(roles.size() - 1));
    }

    const bool walkAll = !wantedFolderKeys.isEmpty();
    FolderKeys folderKeys(wantedFolderKeys);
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
        // A record can only matter for its id or its folder: one that cannot name a wanted folder
        // is not walked (which would find nothing in it or find it damaged, either way nothing).
        if (hasTable && walkAll && !wantedAppIds.contains(appId)
            && !mayNameWantedFolder(record, headerSize, size, installDirKeys, folderKeys))
            continue;

        KvWalkState state;
        state.data = record;
        state.position = headerSize;
        state.end = size;
        state.strings = hasTable ? &strings : nullptr;
        state.roles = hasTable ? roles.constData() : nullptr;
        path.clear();
        if (!walkBinaryKeyValues(state, 0, path))
            continue;
        const QString folderKey = walkAll ? folderKeys.wantedKey(state.installDir) : QString();
        const bool folderWanted = !folderKey.isEmpty();
        if (!folderWanted && !wantedAppIds.contains(appId))
            continue;
        const QString name = QString::fromUtf8(state.name).trimmed();
        if (folderWanted) {
            auto known = index.appIdByFolder.constFind(folderKey);
            index.appIdByFolder.insert(folderKey,
                                       known == index.appIdByFolder.constEnd() || *known == appId ? appId : 0);
        }
        if (!name.isEmpty())
            index.namesById.insert(appId, name);
    }
}
