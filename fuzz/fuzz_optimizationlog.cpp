// libFuzzer target: the selective optimization's step log, optimization_log.json, as the state-file
// keeper parses it and the program holds it: saved again at exit, it reads back the same; the
// support bundle copies one entry per step, of the documented keys only, without the home folder.

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupportBundle.h"
#include "platform/statefile/StateFile.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonDocument document;
    QString problem;
    if (!StateFile::parseJson(fuzz::bytes(data, size), StateFile::JsonShape::Array, &document, &problem)) {
        fuzz::require(!problem.isEmpty());
        return 0;
    }
    const QVariantList log = document.array().toVariantList();
    const QByteArray saved = QJsonDocument(QJsonArray::fromVariantList(log)).toJson(QJsonDocument::Indented);
    QJsonDocument again;
    fuzz::require(StateFile::parseJson(saved, StateFile::JsonShape::Array, &again, &problem));
    fuzz::require(again.array().toVariantList() == log);

    const QJsonArray copied = fuzz::supportBundleOf(log, {}).value(QStringLiteral("optimizationLog")).toArray();
    fuzz::require(copied.size() == log.size());
    for (const QJsonValue &entry : copied) {
        fuzz::requireOnlyKeys(entry.toObject(), {QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("time"), QStringLiteral("at"),
                                                 QStringLiteral("status"), QStringLiteral("completed"), QStringLiteral("total"),
                                                 QStringLiteral("applied"), QStringLiteral("skipped")});
        fuzz::requireNoHomeFolder(entry);
    }
    return 0;
}
