#include "features/booster/BenchmarkReportFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

QString BenchmarkReportFolder::prepare()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
    m_reportPath.clear();
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("PacefireWinSat-XXXXXX")));
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_folder = folder.path();
    m_reportPath = QDir::toNativeSeparators(QDir(m_folder).filePath(QStringLiteral("PacefireWinSat.xml")));
    return m_reportPath;
}
