#include "features/leftovers/VdfText.h"

#include <limits>

namespace {

bool isVdfSpace(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x20)
        return true;
    return u >= 0x80 && (u == 0x85 || u == 0xA0 || c.isSpace());
}

} // namespace

VdfToken nextVdfToken(VdfTokenizer &tokenizer, QString &tokenText)
{
    const QString &text = tokenizer.text;
    const qint32 size = qint32(text.size());
    qint32 &pos = tokenizer.position;
    for (;;) {
        while (pos < size && isVdfSpace(text[pos]))
            ++pos;
        if (pos >= size)
            return VdfToken::End;
        if (text[pos] == QLatin1Char('/') && pos + 1 < size && text[pos + 1] == QLatin1Char('/')) {
            const qsizetype newline = text.indexOf(QLatin1Char('\n'), pos);
            pos = newline < 0 ? size : qint32(newline);
            continue;
        }
        break;
    }
    const QChar c = text[pos];
    if (c == QLatin1Char('{')) {
        ++pos;
        return VdfToken::Open;
    }
    if (c == QLatin1Char('}')) {
        ++pos;
        return VdfToken::Close;
    }
    if (c == QLatin1Char('[')) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), pos + 1);
        if (close < 0)
            return VdfToken::Error;
        tokenText = text.mid(pos, close - pos + 1);
        pos = qint32(close + 1);
        return VdfToken::Condition;
    }
    if (c == QLatin1Char('"')) {
        QString built;
        ++pos;
        while (pos < size) {
            const QChar ch = text[pos];
            if (ch == QLatin1Char('"')) {
                ++pos;
                tokenText = built;
                return VdfToken::String;
            }
            if (ch == QLatin1Char('\\') && pos + 1 < size) {
                const QChar next = text[pos + 1];
                if (next == QLatin1Char('"') || next == QLatin1Char('\\')) {
                    built.append(next);
                    pos += 2;
                    continue;
                }
                if (next == QLatin1Char('n') || next == QLatin1Char('t')) {
                    built.append(next == QLatin1Char('n') ? QLatin1Char('\n') : QLatin1Char('\t'));
                    pos += 2;
                    continue;
                }
            }
            built.append(ch);
            ++pos;
        }
        return VdfToken::Error;
    }
    const qint32 start = pos;
    while (pos < size) {
        const QChar ch = text[pos];
        if (isVdfSpace(ch) || ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch == QLatin1Char('"'))
            break;
        ++pos;
    }
    tokenText = text.mid(start, pos - start);
    return VdfToken::String;
}

bool parseVdfList(VdfTokenizer &tokenizer, QList<VdfNode> &list, int depth, bool topLevel)
{
    QString tokenText;
    for (;;) {
        VdfToken token = nextVdfToken(tokenizer, tokenText);
        while (token == VdfToken::Condition)
            token = nextVdfToken(tokenizer, tokenText);
        if (token == VdfToken::End)
            return topLevel;
        if (token == VdfToken::Close)
            return !topLevel;
        if (token != VdfToken::String)
            return false;
        VdfNode node;
        node.key = tokenText;
        token = nextVdfToken(tokenizer, tokenText);
        if (token == VdfToken::Condition)
            token = nextVdfToken(tokenizer, tokenText);
        if (token == VdfToken::String) {
            node.value = tokenText;
            list.append(std::move(node));
            continue;
        }
        if (depth == vdfMaxDepth || token != VdfToken::Open)
            return false;
        node.isObject = true;
        const bool nested = parseVdfList(tokenizer, node.children, depth + 1, false);
        list.append(std::move(node));
        if (!nested)
            return false;
    }
}

bool parseVdfText(const QString &text, VdfNode &root)
{
    root = VdfNode();
    root.isObject = true;
    QString copy = text;
    if (copy.startsWith(QChar(0xFEFF)))
        copy.remove(0, 1);
    // Positions are 32-bit; a longer text cannot be a file the readers accept (4 MiB cap).
    if (copy.size() > std::numeric_limits<qint32>::max())
        return false;
    VdfTokenizer tokenizer{copy, 0};
    return parseVdfList(tokenizer, root.children, 0, true);
}

const VdfNode *findVdfChild(const VdfNode &node, const QString &name, bool wantObject)
{
    for (const VdfNode &child : node.children) {
        if (child.key.compare(name, Qt::CaseInsensitive) == 0)
            return child.isObject == wantObject ? &child : nullptr;
    }
    return nullptr;
}
