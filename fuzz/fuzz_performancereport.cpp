// libFuzzer target: the last performance report, last_performance_report.json, as the state-file
// keeper parses it and the program holds it: exported again, it is the object that was read; the
// support bundle copies the documented keys only (and of the two snapshots theirs), without the
// home folder.

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupportBundle.h"
#include "platform/statefile/StateFile.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonDocument document;
    QString problem;
    if (!StateFile::parseJson(fuzz::bytes(data, size), StateFile::JsonShape::Object, &document, &problem)) {
        fuzz::require(!problem.isEmpty());
        return 0;
    }
    const QVariantMap report = document.object().toVariantMap();
    fuzz::require(QJsonObject::fromVariantMap(report) == document.object());

    const QJsonObject copied = fuzz::supportBundleOf({}, report).value(QStringLiteral("lastPerformanceReport")).toObject();
    fuzz::requireOnlyKeys(copied, {QStringLiteral("generatedAt"), QStringLiteral("schemaVersion"), QStringLiteral("appVersion"),
                                   QStringLiteral("measurementNote"), QStringLiteral("before"), QStringLiteral("after"),
                                   QStringLiteral("appliedTweakIds")});
    for (const char *snapshot : {"before", "after"}) {
        fuzz::requireOnlyKeys(copied.value(QLatin1String(snapshot)).toObject(),
                              {QStringLiteral("capturedAt"), QStringLiteral("cpuUsagePercent"), QStringLiteral("ramUsagePercent"),
                               QStringLiteral("systemHealthPercent"), QStringLiteral("networkLatencyMs"), QStringLiteral("gpuTemperatureC")});
    }
    fuzz::requireNoHomeFolder(copied);
    return 0;
}
