#include "platform/sim/HostFileNames.h"

namespace platform::sim {

namespace {

// Bytes 0x80 to 0xFF (every byte outside a valid sequence is one of them) stand as U+F780 to U+F7FF.
constexpr char32_t kEscapeBase = 0xF700;

bool isEscape(char32_t codePoint)
{
    return codePoint >= kEscapeBase + 0x80 && codePoint <= kEscapeBase + 0xFF;
}

// The length of the valid UTF-8 sequence at p (at most n bytes left) and its code point; 0 when
// the bytes there are not one.
int validSequence(const uchar *p, qsizetype n, char32_t *codePoint)
{
    const uchar lead = p[0];
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (length > n)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[k] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

QString decodeHostName(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    QString name;
    name.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            name += QLatin1Char(char(p[i]));
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const int length = validSequence(p + i, n - i, &codePoint);
        if (length == 0 || isEscape(codePoint)) {
            name += QChar(char16_t(kEscapeBase + p[i]));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            name += QChar(QChar::highSurrogate(codePoint));
            name += QChar(QChar::lowSurrogate(codePoint));
        } else {
            name += QChar(char16_t(codePoint));
        }
        i += length;
    }
    return name;
}

QByteArray encodeHostName(const QString &name)
{
    qsizetype first = 0;
    while (first < name.size() && !isEscape(name.at(first).unicode()))
        ++first;
    if (first == name.size())
        return name.toUtf8();
    QByteArray bytes = QStringView(name).left(first).toUtf8();
    qsizetype runStart = first;
    for (qsizetype i = first; i < name.size(); ++i) {
        if (!isEscape(name.at(i).unicode()))
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        bytes += char(name.at(i).unicode() - kEscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
}

} // namespace platform::sim
