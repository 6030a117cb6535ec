#include "platform/ScriptFields.h"

namespace platform::ScriptFields {

namespace {

bool needsEscape(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('|') || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

} // namespace

QString escape(QStringView field)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (!needsEscape(c)) {
            out.append(c);
            continue;
        }
        out.append(QLatin1Char('%'));
        out.append(QLatin1Char(digits[c.unicode() >> 4]));
        out.append(QLatin1Char(digits[c.unicode() & 0xF]));
    }
    return out;
}

QString unescape(QStringView field)
{
    if (!field.contains(QLatin1Char('%')))
        return field.toString();
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == QLatin1Char('%') && i + 2 < field.size()) {
            const int high = hexValue(field[i + 1]);
            const int low = hexValue(field[i + 2]);
            if (high >= 0 && low >= 0) {
                out.append(QChar(char16_t(high * 16 + low)));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace platform::ScriptFields
