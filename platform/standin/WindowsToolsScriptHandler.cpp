// powershell.exe running the Windows tools' script: the program starts it with a bootstrap
// (-EncodedCommand) that defines $Action and runs the script it reads from standard input. The
// stand-in answers only for the program's own script, which it holds too, and reads what the
// actions may change and undo from that text.

#include "Invocation.h"
#include "ToolScriptRun.h"

#include <QFile>
#include <QRegularExpression>

namespace standin {

namespace {

QByteArray withoutByteOrderMark(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}

QByteArray shippedScript()
{
    QFile file(QStringLiteral(":/tools/windows-tools.ps1"));
    return file.open(QIODevice::ReadOnly) ? withoutByteOrderMark(file.readAll()) : QByteArray();
}

} // namespace

bool windowsToolsScriptHandler(const Invocation &invocation, Reply &reply)
{
    static const QRegularExpression bootstrap(QStringLiteral(
        "^\\$ProgressPreference='SilentlyContinue';\\$Action='((?:[^']|'')*)';\\$m=\\[IO\\.MemoryStream\\]::new\\(\\);"
        "\\[Console\\]::OpenStandardInput\\(\\)\\.CopyTo\\(\\$m\\);\\. \\(\\[ScriptBlock\\]::Create\\(\\[Text\\.Encoding\\]::UTF8\\."
        "GetString\\(\\$m\\.ToArray\\(\\)\\)\\)\\)$"));
    const QRegularExpressionMatch match = bootstrap.match(invocation.commandText.trimmed());
    if (!match.hasMatch())
        return false;
    const QString action = match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));

    const QByteArray script = withoutByteOrderMark(standardInput());
    const QByteArray shipped = shippedScript();
    ToolScriptModel model;
    if (shipped.isEmpty() || script != shipped || !model.parse(QString::fromUtf8(script))) {
        fail(reply, 1, QStringLiteral("powershell.exe: the simulated machine runs only the program's own Windows-tools script\r\n"));
        return true;
    }
    ToolScriptRun run(model, *invocation.machine);
    reply.output = run.run(action, &reply.exitCode);
    return true;
}

} // namespace standin
