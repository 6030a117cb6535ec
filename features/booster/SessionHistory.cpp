#include "features/booster/SessionHistory.h"

#include "features/booster/GameSessionReport.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/statefile/StateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

SessionHistory::SessionHistory(const QString &path)
    : m_path(path)
{
}

SessionHistory::LoadStatus SessionHistory::load()
{
    m_entries.clear();
    // The next session's save would replace a file that cannot be read, and the sessions in it
    // with it: the state-file rule keeps it aside first, and tells.
    StateFile file(m_path, kMaxFileBytes);
    QByteArray bytes;
    switch (file.read(&bytes)) {
    case StateFile::ReadStatus::Absent:
        return LoadStatus::Absent;
    case StateFile::ReadStatus::Damaged:
        return LoadStatus::Damaged;
    case StateFile::ReadStatus::Read:
        break;
    }
    if (!parse(bytes, &m_entries)) {
        file.setDamaged(QStringLiteral("not a session history"));
        return LoadStatus::Damaged;
    }
    return LoadStatus::Loaded;
}

bool SessionHistory::parse(const QByteArray &bytes, QVariantList *entries)
{
    entries->clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonValue sessions = document.object().value(QStringLiteral("sessions"));
    if (error.error != QJsonParseError::NoError || !document.isObject() || !sessions.isArray())
        return false;
    for (const QJsonValue &session : sessions.toArray()) {
        const QVariantMap report = buildGameSessionReport(session.toObject().toVariantMap());
        if (report.isEmpty())
            continue;
        entries->append(report);
        if (entries->size() == kMaxEntries)
            break;
    }
    return true;
}

bool SessionHistory::add(const QVariantMap &report)
{
    m_entries.prepend(report);
    if (m_entries.size() > kMaxEntries)
        m_entries.resize(kMaxEntries);
    return save();
}

bool SessionHistory::save() const
{
    const QJsonObject content{{QStringLiteral("version"), 1}, {QStringLiteral("sessions"), QJsonArray::fromVariantList(m_entries)}};
    return StateFileWriter::replaceNow(m_path, QJsonDocument(content).toJson(QJsonDocument::Indented));
}

bool SessionHistory::clear()
{
    m_entries.clear();
    const QFileInfo info(m_path);
    long error = 0;
    const std::unique_ptr<platform::FolderHandle> folder = platform::files().openFolder(info.absolutePath(), &error);
    if (folder) {
        const platform::FileRemoval removal = folder->deleteFile(info.fileName());
        if (removal == platform::FileRemoval::Removed || removal == platform::FileRemoval::Gone)
            return true;
    } else if (!info.exists()) {
        return true;
    }
    // A file that stays would bring the old sessions back at the next start.
    return save();
}
