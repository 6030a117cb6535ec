#include "platform/statefile/StateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

StateFile::StateFile(const QString &path, qint64 maxBytes)
    : m_path(path)
    , m_maxBytes(maxBytes)
{
}

void StateFile::setPath(const QString &path)
{
    m_path = path;
    m_damagedAtRead = false;
    m_held = false;
    m_saveFailureReported = false;
}

StateFile::ReadStatus StateFile::read(QByteArray *bytes)
{
    bytes->clear();
    m_damagedAtRead = false;
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return ReadStatus::Absent;
    if (info.isDir()) {
        keepAside(StateFileProblem::Damaged, QStringLiteral("a folder is in its place"), false);
        return ReadStatus::Damaged;
    }
    // Refused before reading: a file this large is not one the program wrote, and reading it
    // whole would hold up the start and take its size again in memory.
    const auto tooLarge = [this](qint64 size) {
        keepAside(StateFileProblem::TooLarge,
                  QStringLiteral("%1 bytes, more than the %2 such a file can hold").arg(size).arg(m_maxBytes), false);
        return ReadStatus::Damaged;
    };
    if (info.size() > m_maxBytes)
        return tooLarge(info.size());
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        keepAside(StateFileProblem::Damaged, QStringLiteral("it cannot be opened (%1)").arg(file.errorString()), false);
        return ReadStatus::Damaged;
    }
    *bytes = file.read(m_maxBytes + 1);
    if (bytes->size() > m_maxBytes) {
        file.close();
        bytes->clear();
        return tooLarge(file.size());
    }
    if (file.error() != QFileDevice::NoError) {
        const QString error = file.errorString();
        file.close();
        bytes->clear();
        keepAside(StateFileProblem::Damaged, QStringLiteral("it cannot be read (%1)").arg(error), false);
        return ReadStatus::Damaged;
    }
    return ReadStatus::Read;
}

StateFile::ReadStatus StateFile::readJson(JsonShape shape, QJsonDocument *document)
{
    *document = QJsonDocument();
    QByteArray bytes;
    const ReadStatus status = read(&bytes);
    if (status != ReadStatus::Read)
        return status;
    QString problem;
    if (!parseJson(bytes, shape, document, &problem)) {
        setDamaged(problem);
        return ReadStatus::Damaged;
    }
    return ReadStatus::Read;
}

bool StateFile::parseJson(const QByteArray &bytes, JsonShape shape, QJsonDocument *document, QString *problem)
{
    *document = QJsonDocument();
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = bytes.isEmpty() ? QStringLiteral("it is empty") : QStringLiteral("it is not JSON (%1)").arg(error.errorString());
        return false;
    }
    const bool shaped = shape == JsonShape::Object ? parsed.isObject() : parsed.isArray();
    if (!shaped) {
        *problem = shape == JsonShape::Object ? QStringLiteral("it does not hold a JSON object")
                                              : QStringLiteral("it does not hold a JSON array");
        return false;
    }
    *document = parsed;
    return true;
}

void StateFile::setDamaged(const QString &detail)
{
    keepAside(StateFileProblem::Damaged, detail, false);
}

void StateFile::setPartlyDamaged(const QString &detail)
{
    keepAside(StateFileProblem::PartlyDamaged, detail, true);
}

bool StateFile::save(const QByteArray &bytes, Save kind)
{
    if (kind == Save::Routine && m_held)
        return true;
    if (m_path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_path).path());
    QSaveFile file(m_path);
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!saved) {
        saveFailedByOwner(file.errorString());
        return false;
    }
    m_held = false;
    m_saveFailureReported = false;
    return true;
}

bool StateFile::saveJson(const QJsonDocument &document, Save kind, QJsonDocument::JsonFormat format)
{
    return save(document.toJson(format), kind);
}

void StateFile::saveFailedByOwner(const QString &detail)
{
    if (m_saveFailureReported)
        return;
    m_saveFailureReported = true;
    report({StateFileProblem::SaveFailed, m_path, QString(), detail});
}

QString StateFile::asideName(const QString &path)
{
    QString aside = path + QStringLiteral(".bad");
    for (int counter = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++counter)
        aside = QStringLiteral("%1.%2.bad").arg(path).arg(counter);
    return aside;
}

void StateFile::keepAside(StateFileProblem::Kind kind, const QString &detail, bool copy)
{
    m_damagedAtRead = true;
    m_held = true;
    // Kept beside the original, never over an earlier kept file.
    const QString aside = asideName(m_path);
    const bool kept = copy ? QFile::copy(m_path, aside) : QDir().rename(m_path, aside);
    qWarning("StateFile: %s: %s; %s", qPrintable(m_path), qPrintable(detail),
             kept ? qPrintable(QStringLiteral("kept as %1").arg(aside)) : "it could not be kept aside");
    report({kind, m_path, kept ? aside : QString(), detail});
}

void StateFile::report(const StateFileProblem &problem) const
{
    if (m_reporter)
        m_reporter(problem);
}
