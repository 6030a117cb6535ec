#include "tests/support/GioTrash.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

QStringList gioTrashList(const QString &dataHome)
{
    for (const auto &[tool, package] : {std::pair{"dbus-run-session", "dbus"}, std::pair{"gio", "libglib2.0-bin"}}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            qWarning("%s is missing: install the Debian package %s", tool, package);
            return {QStringLiteral("<missing %1>").arg(QLatin1String(package))};
        }
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/gvfsd-trash")) && !QFileInfo::exists(QStringLiteral("/usr/lib/gvfs/gvfsd-trash"))) {
        qWarning("gvfsd-trash is missing: install the Debian package gvfs");
        return {QStringLiteral("<missing gvfs>")};
    }
    QProcess gio;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("gio"), QStringLiteral("trash"), QStringLiteral("--list")});
    if (!gio.waitForFinished(60000) || gio.exitCode() != 0) {
        qWarning("gio trash --list: %s", gio.readAllStandardError().constData());
        return {QStringLiteral("<gio failed>")};
    }
    return QString::fromUtf8(gio.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
