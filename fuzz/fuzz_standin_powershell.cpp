// libFuzzer target: the stand-in's reading of the PowerShell scripts it is given: statements,
// single-quoted literals and its statement patterns.

#include "fuzz/FuzzInput.h"
#include "platform/standin/PowerShellScript.h"

using namespace standin::PowerShellScript;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString script = fuzz::text(data, size);
    const QStringList parts = statements(script);
    for (const QString &statement : parts) {
        fuzz::require(!statement.isEmpty() && statement == statement.trimmed());
        QStringList values;
        match(QStringLiteral("Set-Thing -Name %Q -Value %N"), statement, &values);
        values.clear();
        match(statement, statement, &values);
        isPreamble(statement);
    }
    for (qsizetype pos = 0; pos < script.size(); ++pos) {
        if (!isSingleQuote(script.at(pos)))
            continue;
        qsizetype at = pos;
        QString value;
        if (readSingleQuoted(script, &at, &value))
            fuzz::require(at > pos && at <= script.size() && value.size() < at - pos);
    }
    return 0;
}
