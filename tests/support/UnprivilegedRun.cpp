#include "tests/support/UnprivilegedRun.h"

#include "tests/support/ProcessGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UnprivilegedRun {

namespace {

struct User
{
    uid_t uid = 0;
    gid_t gid = 0;
};

User nobody()
{
    const passwd *entry = ::getpwnam("nobody");
    return entry ? User{entry->pw_uid, entry->pw_gid} : User{65534, 65534};
}

// The first folder above path that other users cannot pass through, empty when there is none.
QString closedFolderAbove(const QString &path)
{
    for (QDir up = QFileInfo(path).dir(); ; up.cdUp()) {
        struct stat st {};
        if (::stat(QFile::encodeName(up.absolutePath()).constData(), &st) == 0 && (st.st_mode & S_IXOTH) == 0)
            return up.absolutePath();
        if (up.isRoot())
            return {};
    }
}

} // namespace

bool asRoot()
{
    return ::geteuid() == 0;
}

QString makeFolder(const QString &name)
{
    const QString folder = QDir(QDir::tempPath()).filePath(name);
    if (!QDir().mkpath(folder))
        return {};
    if (!asRoot())
        return folder;
    // The test's own temporary folders (made private by the isolation script) are opened for
    // passing through, down to the folder, which the unprivileged user owns.
    const User user = nobody();
    for (QDir up = QFileInfo(folder).dir(); up.absolutePath() != QStringLiteral("/"); up.cdUp()) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(up.absolutePath());
        if (::stat(path.constData(), &st) != 0)
            return {};
        if ((st.st_mode & S_IXOTH) == 0 && ::chmod(path.constData(), (st.st_mode & 07777) | S_IXOTH) != 0)
            return {};
    }
    if (::chown(QFile::encodeName(folder).constData(), user.uid, user.gid) != 0)
        return {};
    return folder;
}

QProcessEnvironment environmentIn(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = folder + QStringLiteral("/home");
    const QStringList made{home, home + QStringLiteral("/.config"), home + QStringLiteral("/.local/share"), home + QStringLiteral("/.cache"),
                           home + QStringLiteral("/.local/state"), folder + QStringLiteral("/tmp"), folder + QStringLiteral("/runtime")};
    for (const QString &path : made)
        QDir().mkpath(path);
    if (asRoot()) {
        const User user = nobody();
        for (const QString &path : made) {
            for (QString part = path; part.startsWith(folder) && part != folder; part = QFileInfo(part).path())
                [[maybe_unused]] const int changed = ::chown(QFile::encodeName(part).constData(), user.uid, user.gid);
        }
    }
    ::chmod(QFile::encodeName(folder + QStringLiteral("/runtime")).constData(), 0700);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
    for (const char *name : {"PACEFIRE_MACHINE_ROOT", "PACEFIRE_SIM_ELEVATED", "APPDATA", "LOCALAPPDATA"})
        environment.remove(QLatin1String(name));
    return environment;
}

int run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, QString *output, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asRoot()) {
        // The build is not the test's to open: a clone in a private folder (as mktemp -d makes
        // one for root) keeps the program and its libraries from the unprivileged user.
        const QString closed = closedFolderAbove(program);
        if (!closed.isEmpty()) {
            const QString why = QStringLiteral("%1 cannot be run as an unprivileged user: other users cannot pass through %2 "
                                               "(build in a folder they can enter)")
                                    .arg(program, closed);
            qWarning("%s", qPrintable(why));
            if (output)
                *output = why;
            return -1;
        }
        const User user = nobody();
        QStringList wrapped{QStringLiteral("--reuid=%1").arg(user.uid), QStringLiteral("--regid=%1").arg(user.gid),
                            QStringLiteral("--clear-groups"), program};
        process.start(QStandardPaths::findExecutable(QStringLiteral("setpriv")), wrapped + arguments);
    } else {
        process.start(program, arguments);
    }
    return ProcessGroup::exitCodeOf(process, output, timeoutMs);
}

} // namespace UnprivilegedRun
