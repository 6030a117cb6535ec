// libFuzzer target: the answers of the Windows tools' script. The input is the run's standard
// output and, after the first NUL byte, its standard error.

#include "features/windowstools/ToolScript.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t choice = fuzz::takeChoice(data, size);
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    ScriptRun run;
    run.action = toolActions().at(choice % toolActions().size());
    run.output = split < 0 ? input : input.left(split);
    run.errorOutput = split < 0 ? QByteArray() : input.mid(split + 1);
    run.timedOut = choice & 0x80;
    const ScriptOutcome outcome = interpretScriptRun(run, {{QStringLiteral("kept"), true}});
    fuzz::require(outcome.kind == QLatin1String("ok") || outcome.kind == QLatin1String("info")
                  || outcome.kind == QLatin1String("error"));
    fuzz::require(scriptOutputTail(run.output, run.errorOutput).size() <= 600);
    return 0;
}
