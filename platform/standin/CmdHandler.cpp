// cmd.exe: a command that starts one program runs that program, found as cmd.exe finds it, with
// the rest of the line as its command line. The program answers as if started on its own.
// Commands with cmd.exe's own syntax (pipes, redirections, several commands) are not known here.

#include "Invocation.h"

#include "platform/WinPath.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace standin {

namespace {

bool hasShellSyntax(const QString &command)
{
    bool quoted = false;
    for (const QChar c : command) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && QStringView(u"&|<>^").contains(c))
            return true;
    }
    return false;
}

// The file a program name or path names on the machine, as cmd.exe looks for it: a path as it
// stands when it is absolute, a bare name in the folders of the system's default search path; ".exe" is tried for a
// name without an extension. Empty when there is none.
QString findProgram(const QString &name)
{
    const bool isPath = name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'));
    QStringList folders;
    if (isPath) {
        // Only an absolute path names a file of the machine (the working folder is not kept).
        if (!QRegularExpression(QStringLiteral("^[A-Za-z]:\\\\")).match(name).hasMatch())
            return QString();
        folders.append(QString());
    } else {
        folders = {QStringLiteral("C:\\Windows\\System32\\"), QStringLiteral("C:\\Windows\\"),
                   QStringLiteral("C:\\Windows\\System32\\Wbem\\"),
                   QStringLiteral("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\")};
    }
    QStringList names{name};
    if (QFileInfo(name).suffix().isEmpty())
        names.append(name + QStringLiteral(".exe"));
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &candidate : std::as_const(names)) {
            const QString local = platform::WinPath::toLocal(folder + candidate);
            if (!local.isEmpty() && QFileInfo(local).isFile())
                return QFileInfo(local).fileName();
        }
    }
    return QString();
}

} // namespace

bool cmdHandler(const Invocation &invocation, Reply &reply)
{
    const QString command = invocation.commandText.trimmed();
    if (command.isEmpty() || hasShellSyntax(command))
        return false;
    const QStringList words = splitCommandLine(command);
    if (words.isEmpty())
        return false;
    const QString program = findProgram(words.first());
    if (program.isEmpty()) {
        // cmd.exe's own commands (echo, exit…) are not programs; a name that can only be one is
        // missing from the machine.
        if (!words.first().contains(QLatin1Char('\\')) && !words.first().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            return false;
        fail(reply, 9009,
             QStringLiteral("'%1' is not recognized as an internal or external command,\r\noperable program or batch file.\r\n")
                 .arg(words.first()));
        return true;
    }
    const QString name = program.toLower();
    const QStringList arguments = words.mid(1);
    reply = answer({name, arguments, commandTextOf(name, arguments), invocation.machine});
    return true;
}

} // namespace standin
