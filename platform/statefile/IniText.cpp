#include "platform/statefile/IniText.h"

#include <QByteArrayView>
#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace IniText {

namespace {

// The characters that may end a line, as the INI format counts them.
bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSpecial(char c)
{
    return c == '=' || c == '\n' || c == '\r' || c == '\\' || c == '"' || c == ';';
}

// One line of the text from pos on: its start and length, and where its first "=" outside quotes
// is (-1 without one). A backslash before a line break carries the line on, as a line break inside
// quotes does; a ";" at its start makes a comment of it, and one after that ends it. False at the
// end of the text.
bool readLine(QByteArrayView data, qsizetype &pos, qsizetype &lineStart, qsizetype &lineLength, qsizetype &equalsPos)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < size && isLineSpace(data.at(lineStart)))
        ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        char ch = data.at(i);
        while (!isSpecial(ch)) {
            if (++i == size)
                goto ended;
            ch = data.at(i);
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto ended;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isLineSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto ended;
            }
        }
    }
ended:
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

// A key or section name as written: "%XX" and "%UXXXX" stand for characters, "\" for "/".
void appendUnescapedKey(QByteArrayView key, QString &result)
{
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar ch = decoded.at(i);
        if (ch == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        qsizetype firstDigit = i + 1;
        int digits = 2;
        if (decoded.at(i + 1) == QLatin1Char('U')) {
            ++firstDigit;
            digits = 4;
        }
        bool ok = false;
        const ushort code = firstDigit + digits > size ? 0 : QStringView(decoded).sliced(firstDigit, digits).toUShort(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = firstDigit + digits;
    }
}

void chopTrailingSpaces(QString &text, qsizetype limit)
{
    qsizetype n = text.size() - 1;
    while (n >= limit && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
        text.truncate(n--);
}

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A value as written: quotes, the C escapes ("\n", "\x41", "\101"…), and commas between the
// items of a list outside quotes. True, with the items in *list, for a list; false with the text
// in *text otherwise.
bool unescapedValue(QByteArrayView value, QString *text, QStringList *list)
{
    static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                           {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    enum class State { SkipSpaces, Normal, Hex, Octal, End };
    const qsizetype size = value.size();
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    char16_t escaped = 0;
    qsizetype i = 0;
    qsizetype chopLimit = 0;
    State state = State::SkipSpaces;
    while (state != State::End) {
        switch (state) {
        case State::SkipSpaces:
            while (i < size && (value.at(i) == ' ' || value.at(i) == '\t'))
                ++i;
            state = State::Normal;
            break;
        case State::Normal: {
            chopLimit = text->size();
            // The state the value goes on in when the scan below leaves it early.
            std::optional<State> left;
            while (i < size && !left) {
                const char ch = value.at(i);
                if (ch == '\\') {
                    ++i;
                    if (i >= size) {
                        left = State::End;
                        break;
                    }
                    const char code = value.at(i++);
                    const auto known = std::find_if(std::begin(kEscapes), std::end(kEscapes), [code](const char *e) { return e[0] == code; });
                    if (known != std::end(kEscapes)) {
                        *text += QLatin1Char((*known)[1]);
                        left = State::Normal;
                    } else if (code == 'x') {
                        escaped = 0;
                        if (i >= size)
                            left = State::End;
                        else if (hexDigit(value.at(i)) >= 0)
                            left = State::Hex;
                        else
                            chopLimit = text->size();
                    } else if (code >= '0' && code <= '7') {
                        escaped = char16_t(code - '0');
                        left = State::Octal;
                    } else {
                        // A line carried on, or a character escaped for no reason: it is skipped.
                        if ((code == '\n' || code == '\r') && i < size) {
                            const char next = value.at(i);
                            if ((next == '\n' || next == '\r') && next != code)
                                ++i;
                        }
                        chopLimit = text->size();
                    }
                } else if (ch == '"') {
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes)
                        left = State::SkipSpaces;
                } else if (ch == ',' && !inQuotes) {
                    if (!quoted)
                        chopTrailingSpaces(*text, chopLimit);
                    if (!isList) {
                        isList = true;
                        list->clear();
                    }
                    list->append(*text);
                    text->clear();
                    quoted = false;
                    ++i;
                    left = State::SkipSpaces;
                } else {
                    qsizetype j = i + 1;
                    while (j < size && value.at(j) != '\\' && value.at(j) != '"' && value.at(j) != ',')
                        ++j;
                    *text += fromUtf8(value.sliced(i, j - i));
                    i = j;
                }
            }
            if (left) {
                state = *left;
            } else {
                if (!quoted)
                    chopTrailingSpaces(*text, chopLimit);
                state = State::End;
            }
            break;
        }
        case State::Hex:
        case State::Octal: {
            const bool hex = state == State::Hex;
            const int digit = i < size ? (hex ? hexDigit(value.at(i)) : (value.at(i) >= '0' && value.at(i) <= '7' ? value.at(i) - '0' : -1))
                                       : -1;
            if (digit < 0) {
                *text += QChar(escaped);
                state = i < size ? State::Normal : State::End;
                break;
            }
            escaped = char16_t((escaped << (hex ? 4 : 3)) + digit);
            ++i;
            break;
        }
        case State::End:
            break;
        }
    }
    if (isList)
        list->append(*text);
    return isList;
}

// The numbers of "@Rect(1 2 3 4)" and its like.
QStringList argumentsOf(const QString &text, qsizetype open)
{
    QStringList arguments;
    QString item;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(')')) {
            arguments.append(item);
        } else if (c == QLatin1Char(' ')) {
            arguments.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return arguments;
}

QVariant valueOf(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("))) {
            const bool dateTime = text.at(1) == QLatin1Char('D');
            QByteArray bytes = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant read;
            stream >> read;
            return read;
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = argumentsOf(text, 5);
            if (a.size() == 4)
                return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = argumentsOf(text, 5);
            if (a.size() == 2)
                return QSize(a[0].toInt(), a[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = argumentsOf(text, 6);
            if (a.size() == 2)
                return QPoint(a[0].toInt(), a[1].toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

QVariant listValueOf(const QStringList &items)
{
    QStringList texts = items;
    for (QString &item : texts) {
        if (!item.startsWith(QLatin1Char('@')))
            continue;
        if (item.size() < 2 || item.at(1) != QLatin1Char('@')) {
            // One item of another kind makes a list of values of it.
            QVariantList values;
            for (const QString &each : items)
                values.append(valueOf(each));
            return values;
        }
        item.remove(0, 1);
    }
    return texts;
}

void parseSection(const QString &section, QByteArrayView data, QMap<QString, QVariant> *values)
{
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equalsPos = -1;
    while (readLine(data, pos, lineStart, lineLength, equalsPos)) {
        const QByteArrayView line = data.sliced(lineStart, lineLength);
        if (equalsPos == -1)
            continue;
        equalsPos -= lineStart;
        QString key = section;
        appendUnescapedKey(line.first(equalsPos).trimmed(), key);
        QString text;
        QStringList list;
        const bool isList = unescapedValue(line.sliced(equalsPos + 1), &text, &list);
        values->insert(key, isList ? listValueOf(list) : valueOf(text));
    }
}

} // namespace

bool parse(const QByteArray &text, QMap<QString, QVariant> *values)
{
    values->clear();
    const QByteArrayView data(text);
    // The lines of each section, gathered first (a section named twice is one section) and read
    // in the order of their names, as the toolkit does.
    QMap<QString, QByteArray> sections;
    QString current;
    qsizetype currentStart = 0;
    // A byte order mark that opens the text is passed over where sections are looked for, and
    // only there, as the toolkit does: the lines before the first section keep it, so their first
    // line begins with the mark rather than with white space. White space after the mark is then
    // not skipped as at the start of a line, and stays at the start of the key (" a=1" is the key
    // " a"); the mark itself goes as the key is decoded, and a line of only the mark and white
    // space, or a section line after it, reads as a line without "=".
    qsizetype pos = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equalsPos = -1;
    bool ok = true;
    const auto flush = [&] {
        QByteArray &lines = sections[current];
        if (!lines.isEmpty())
            lines.append('\n');
        lines += data.first(lineStart).sliced(currentStart).toByteArray();
    };
    while (readLine(data, pos, lineStart, lineLength, equalsPos)) {
        const QByteArrayView line = data.sliced(lineStart, lineLength);
        if (!line.startsWith('['))
            continue;
        flush();
        const qsizetype close = line.indexOf(']');
        if (close == -1)
            ok = false;
        const QByteArray name = (close == -1 ? line.sliced(1) : line.sliced(1, close - 1)).trimmed().toByteArray();
        current.clear();
        if (name.compare("general", Qt::CaseInsensitive) != 0) {
            if (name.compare("%general", Qt::CaseInsensitive) == 0)
                current = QString::fromLatin1(name.mid(1));
            else
                appendUnescapedKey(name, current);
            current += QLatin1Char('/');
        }
        currentStart = pos;
    }
    flush();
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        parseSection(it.key(), it.value(), values);
    return ok;
}

} // namespace IniText
