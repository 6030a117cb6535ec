#include "tests/support/FreedesktopTrash.h"

#include "tests/support/Patience.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

QStringList gioTrashList(const QString &dataHome)
{
    for (const auto &[tool, package] : {std::pair{"dbus-run-session", "dbus"}, std::pair{"gio", "libglib2.0-bin"}}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return {QStringLiteral("missing %1: install the Debian package %2").arg(QLatin1String(tool), QLatin1String(package))};
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/gvfsd-trash")) && !QFileInfo::exists(QStringLiteral("/usr/lib/gvfs/gvfsd-trash")))
        return {QStringLiteral("missing gvfsd-trash: install the Debian package gvfs")};
    QProcess gio;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("gio"), QStringLiteral("trash"), QStringLiteral("--list")});
    if (!gio.waitForFinished(kPatienceMs) || gio.exitStatus() != QProcess::NormalExit || gio.exitCode() != 0)
        return {QStringLiteral("gio trash --list failed: %1").arg(QString::fromUtf8(gio.readAllStandardError()))};
    return QString::fromUtf8(gio.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
