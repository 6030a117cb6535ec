#include "features/restore/SoftRestorePointJob.h"

#include "features/core/UnsavedRecordText.h"
#include "playbook/PlaybookEngine.h"
#include "playbook/SoftRestore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QFileInfo>

#include <algorithm>
#include <exception>

RestoreJobResult runSoftRestorePointJob(const PlaybookEngine &engine, const QString &name, const QString &notes)
{
    RestoreJobResult result;
    try {
        // The content comes first, so a failure to build it writes nothing.
        const QByteArray content = QJsonDocument(engine.softRestoreJson(name, notes)).toJson(QJsonDocument::Indented);
        const QString path = softRestoreFilePath(name);
        // A half-written file never carries the final name, and none is left beside it.
        StateFileWriter::Outcome written;
        result.ok = StateFileWriter::replaceNow(path, content, &written);
        if (!result.ok) {
            result.message = written.begun ? QStringLiteral("Failed to commit soft restore file") : QStringLiteral("Cannot write soft restore file");
            const UnsavedRecordText::Cause cause = UnsavedRecordText::causeOf(written);
            if (cause != UnsavedRecordText::Cause::Other) {
                result.recordFolder = QFileInfo(path).path();
                result.recordCause = int(cause);
            }
        }
        result.path = path;
        if (result.ok && name == QLatin1String(kAutomaticSoftRestoreName))
            pruneAutomaticSoftRestoreFiles(softRestoreDir());
    } catch (const QString &message) {
        result.ok = false;
        result.message = message;
    } catch (const std::exception &e) {
        result.ok = false;
        result.message = QString::fromUtf8(e.what());
    } catch (...) {
        result.ok = false;
        result.message = QStringLiteral("soft restore capture failed");
    }
    return result;
}

void pruneAutomaticSoftRestoreFiles(const QString &folder)
{
    const QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*-%1*.json").arg(QLatin1String(kAutomaticSoftRestoreName))}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a > b; });
    for (qsizetype i = kAutomaticSoftRestoreKept; i < names.size(); ++i)
        QFile::remove(dir.filePath(names.at(i)));
}
