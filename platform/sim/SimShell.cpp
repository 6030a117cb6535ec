#include "platform/sim/SimShell.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimRecycleBin.h"
#include "platform/sim/SimSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

namespace platform::sim {

SimShell::SimShell(const QString &root, SimSystemInfo &system, SimFaults &faults)
    : m_root(root)
    , m_system(system)
    , m_faults(faults)
{
}

long SimShell::runElevated(const QString &program, const QStringList &arguments)
{
    if (const auto fault = m_faults.take(QStringLiteral("shell"), QStringLiteral("runas"), program); fault && fault->error != 0)
        return fault->error;

    const QString answer = m_system.file()
                               .read()
                               .value(QStringLiteral("session"))
                               .toObject()
                               .value(QStringLiteral("elevationPrompt"))
                               .toString(QStringLiteral("accept"));
    if (answer == QLatin1String("decline"))
        return win32::Cancelled;
    if (answer != QLatin1String("accept"))
        return win32::AccessDenied;

    // The elevated process inherits no token here: the environment marks it elevated, and it
    // opens the same machine whatever its command line says.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PACEFIRE_SIM_ELEVATED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PACEFIRE_MACHINE_ROOT"), m_root);
    process.setProcessEnvironment(environment);
    return process.startDetached() ? win32::Success : win32::FileNotFound;
}

} // namespace platform::sim

namespace platform::sim {

long SimShell::moveToRecycleBin(const QString &path, QString *placeInBin)
{
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (const auto fault = m_faults.take(QStringLiteral("shell"), QStringLiteral("recycle"), item); fault && fault->error != 0)
        return fault->error;
    const QFileInfo info(item);
    if (!info.exists() && !info.isSymLink())
        return win32::FileNotFound;
    // QFile::moveToTrash (Qt 6.4) finds no trash when the data folder is missing, yet reports
    // success after moving the item to "files" below the current folder: the trash must exist
    // before every move, and where the item landed is checked, not taken on trust.
    const QString trash = simTrashFolder(m_root, m_system.userSid());
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty())
        QDir().mkpath(dataHome);
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    QString landed;
    if (!QFile::moveToTrash(item, &landed))
        return info.isWritable() ? win32::SharingViolation : win32::AccessDenied;
    const QString filesFolder = trash + QStringLiteral("/files/");
    const bool inBin = QDir::isAbsolutePath(landed) && QDir::cleanPath(landed).startsWith(filesFolder);
    if (!inBin) {
        // Put it back where it was: the caller reports a failure, not a lost file.
        const QString misplaced = QFileInfo(landed).absoluteFilePath();
        if (!landed.isEmpty() && !QFileInfo::exists(item))
            QFile::rename(misplaced, item);
        return win32::InvalidFunction;
    }
    if (placeInBin)
        *placeInBin = QDir::cleanPath(landed);
    return win32::Success;
}

} // namespace platform::sim
