// libFuzzer target: the soft restore point files as the list of restore points reads them (the
// first byte even), and the restore point query's output beside them (odd). A file gives at most
// one entry, of counts that are not negative; its actions read as the restore job reads them and,
// written back, read again the same.

#include "features/restore/RestorePointList.h"
#include "fuzz/FuzzInput.h"
#include "playbook/SoftRestoreAction.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

bool same(const SoftRestoreAction &a, const SoftRestoreAction &b)
{
    return a.key == b.key && a.kind == b.kind && a.target == b.target && a.value == b.value && a.valueKind == b.valueKind
        && a.exists == b.exists && a.restorable == b.restorable;
}

void requireEntry(const QVariant &value, const QString &type)
{
    const QVariantMap entry = value.toMap();
    fuzz::require(entry.value(QStringLiteral("type")).toString() == type);
    fuzz::require(entry.value(QStringLiteral("key")).toString().startsWith(type + QLatin1Char(':')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir folder;
    static const QTemporaryDir empty;
    const uint8_t choice = fuzz::takeChoice(data, size);
    const QByteArray bytes = fuzz::bytes(data, size);
    if (choice & 1) {
        const QVariantList list = buildRestorePointList(QString::fromUtf8(bytes), empty.path());
        for (const QVariant &entry : list)
            requireEntry(entry, QStringLiteral("hard"));
        return 0;
    }

    const QString path = folder.filePath(QStringLiteral("point.json"));
    {
        QFile file(path);
        fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }
    const QVariantList list = buildRestorePointList(QString(), folder.path());
    fuzz::require(list.size() <= 1);
    for (const QVariant &value : list) {
        requireEntry(value, QStringLiteral("soft"));
        const QVariantMap entry = value.toMap();
        fuzz::require(entry.value(QStringLiteral("tweakCount")).toLongLong() >= 0 && entry.value(QStringLiteral("actionCount")).toInt() >= 0);
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    for (const QJsonValue &tweak : document.object().value(QStringLiteral("tweaks")).toArray()) {
        for (const QJsonValue &row : tweak.toObject().value(QStringLiteral("actions")).toArray()) {
            const SoftRestoreAction read = SoftRestoreAction::fromJson(SoftRestoreAction::fromJson(row.toObject()).toJson());
            fuzz::require(same(SoftRestoreAction::fromJson(read.toJson()), read));
        }
    }
    return 0;
}
