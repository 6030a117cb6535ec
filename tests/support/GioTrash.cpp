#include "tests/support/GioTrash.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

QStringList gioTrashList(const QString &dataHome)
{
    // dbus-run-session starts the bus daemon it finds in PATH; gio has gvfs's trash daemon
    // started on that bus.
    for (const auto &[tool, package] : {std::pair{"dbus-run-session", "dbus"}, std::pair{"dbus-daemon", "dbus"},
                                        std::pair{"gio", "libglib2.0-bin"}}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            qFatal("%s is missing: install the Debian package %s", tool, package);
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/gvfsd-trash")) && !QFileInfo::exists(QStringLiteral("/usr/lib/gvfs/gvfsd-trash")))
        qFatal("gvfsd-trash is missing: install the Debian package gvfs");
    QProcess gio;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("gio"), QStringLiteral("trash"), QStringLiteral("--list")});
    if (!gio.waitForFinished(60000) || gio.exitStatus() != QProcess::NormalExit || gio.exitCode() != 0)
        qFatal("dbus-run-session -- gio trash --list failed (%s): %s", qPrintable(gio.errorString()), gio.readAllStandardError().constData());
    return QString::fromUtf8(gio.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
