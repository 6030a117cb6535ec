// libFuzzer target: tweak documents, the catalogue's line-based YAML subset, read into actions on
// a simulated machine (the applicability tests ask it for its Windows build and processor).

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMachine.h"
#include "playbook/TweakDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::onSimulatedMachine();
    const QString text = fuzz::text(data, size);
    int unsupported = 0;
    QStringList problems;
    const QList<PlaybookAction> actions = readTweakActions(text, QStringLiteral("fuzz/document"), &unsupported, &problems);
    fuzz::require(unsupported >= 0);
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("builds"), QStringLiteral("option")})
        unquoteScalar(topLevelValue(text, key));
    unquoteScalar(text);
    return 0;
}
