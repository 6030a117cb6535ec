#include "Invocation.h"

namespace standin {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    qsizetype i = 0;
    while (i < commandLine.size()) {
        const QChar c = commandLine[i];
        if (isBlank(c) && !quoted) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype slashes = 0;
            while (i < commandLine.size() && commandLine[i] == QLatin1Char('\\')) {
                ++slashes;
                ++i;
            }
            if (i < commandLine.size() && commandLine[i] == QLatin1Char('"')) {
                // 2n backslashes before a quote give n and leave the quote to group; 2n+1 give n
                // and a literal quote.
                current.append(QString(slashes / 2, QLatin1Char('\\')));
                if (slashes % 2 == 1) {
                    current.append(QLatin1Char('"'));
                    ++i;
                }
            } else {
                current.append(QString(slashes, QLatin1Char('\\')));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == QLatin1Char('"')) {
                current.append(QLatin1Char('"')); // "" inside quotes is one literal quote
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current.append(c);
        ++i;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString decodeEncodedCommand(const QString &base64)
{
    const QByteArray utf16 = QByteArray::fromBase64(base64.toLatin1());
    QString text;
    text.reserve(utf16.size() / 2);
    for (qsizetype i = 0; i + 1 < utf16.size(); i += 2)
        text.append(QChar(char16_t(quint8(utf16.at(i)) | (quint8(utf16.at(i + 1)) << 8))));
    return text;
}

QString cmdCommandOf(const QString &commandLine)
{
    bool stripQuotes = false;
    qsizetype i = 0;
    for (;;) {
        while (i < commandLine.size() && isBlank(commandLine[i]))
            ++i;
        if (i >= commandLine.size() || commandLine[i] != QLatin1Char('/'))
            return {};
        qsizetype end = i;
        while (end < commandLine.size() && !isBlank(commandLine[end]))
            ++end;
        const QString option = commandLine.mid(i, end - i).toLower();
        i = end;
        if (option == QLatin1String("/s"))
            stripQuotes = true;
        if (option == QLatin1String("/c") || option == QLatin1String("/k"))
            break;
    }
    while (i < commandLine.size() && isBlank(commandLine[i]))
        ++i;
    QString command = commandLine.mid(i);
    // With /s cmd.exe removes the first quote and the last one and keeps everything between as
    // it stands; without it, only a command that is one quoted text loses its quotes.
    const qsizetype quotes = command.count(QLatin1Char('"'));
    if (command.startsWith(QLatin1Char('"')) && (stripQuotes || (quotes == 2 && command.endsWith(QLatin1Char('"'))))) {
        const qsizetype last = command.lastIndexOf(QLatin1Char('"'));
        command = last > 0 ? command.mid(1, last - 1) + command.mid(last + 1) : command.mid(1);
    }
    return command;
}

} // namespace standin
