#include "tests/support/ChildProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace ChildProcesses {

qint64 find(const QByteArray &commandLinePart)
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray wanted = commandLinePart.toLower();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid …: the parent follows the command's closing parenthesis, and a
        // zombie no longer runs.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(0) != "Z" && rest.at(1) == self && cmdline.readAll().toLower().contains(wanted))
            return entry.toLongLong();
    }
    return 0;
}

} // namespace ChildProcesses
