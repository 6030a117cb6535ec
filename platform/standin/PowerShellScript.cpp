#include "PowerShellScript.h"

namespace standin::PowerShellScript {

bool isSingleQuote(QChar c)
{
    return c == QChar(0x0027) || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
}

bool readSingleQuoted(const QString &text, qsizetype *pos, QString *value)
{
    qsizetype i = *pos;
    if (i >= text.size() || !isSingleQuote(text[i]))
        return false;
    ++i;
    QString literal;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isSingleQuote(c)) {
            if (i + 1 < text.size() && isSingleQuote(text[i + 1])) {
                literal.append(text[i + 1]);
                i += 2;
                continue;
            }
            *pos = i + 1;
            if (value)
                *value = literal;
            return true;
        }
        literal.append(c);
        ++i;
    }
    return false;
}

QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    int depth = 0;
    qsizetype i = 0;
    const auto finish = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            result.append(statement);
        current.clear();
    };
    while (i < script.size()) {
        const QChar c = script[i];
        if (isSingleQuote(c)) {
            const qsizetype start = i;
            if (!readSingleQuoted(script, &i, nullptr))
                return {};
            current.append(script.mid(start, i - start));
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        if (depth < 0)
            return {};
        if (depth == 0 && (c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            finish();
        else
            current.append(c);
        ++i;
    }
    if (depth != 0)
        return {};
    finish();
    return result;
}

bool match(const QString &pattern, const QString &statement, QStringList *values)
{
    QStringList found;
    qsizetype p = 0;
    qsizetype s = 0;
    while (p < pattern.size()) {
        if (pattern[p] == QLatin1Char('%') && p + 1 < pattern.size()
            && (pattern[p + 1] == QLatin1Char('Q') || pattern[p + 1] == QLatin1Char('N'))) {
            if (pattern[p + 1] == QLatin1Char('Q')) {
                QString literal;
                if (!readSingleQuoted(statement, &s, &literal))
                    return false;
                found.append(literal);
            } else {
                const qsizetype start = s;
                while (s < statement.size() && statement[s].isDigit() && statement[s].unicode() < 128)
                    ++s;
                if (s == start)
                    return false;
                found.append(statement.mid(start, s - start));
            }
            p += 2;
            continue;
        }
        if (s >= statement.size() || statement[s] != pattern[p])
            return false;
        ++p;
        ++s;
    }
    if (s != statement.size())
        return false;
    if (values)
        *values = found;
    return true;
}

bool isPreamble(const QString &statement)
{
    return statement
        == QLatin1String("try { $ProgressPreference = 'SilentlyContinue'; [Console]::OutputEncoding = [Text.UTF8Encoding]::new($false); "
                         "$OutputEncoding = [Console]::OutputEncoding } catch {}");
}

} // namespace standin::PowerShellScript
