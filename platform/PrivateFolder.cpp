#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace platform {

QString userShortFolder(const QString &program)
{
    return QStringLiteral("/tmp/%1-%2").arg(program).arg(::getuid());
}

bool preparePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QFileInfo info(folder);
    if (!info.exists()) {
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        info.refresh();
    }
    const QFile::Permissions foreign = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid() && !(info.permissions() & foreign);
}

} // namespace platform
