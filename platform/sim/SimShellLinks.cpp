#include "platform/sim/SimShellLinks.h"

#include "platform/sim/SimFaults.h"
#include "platform/statefile/StateFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform::sim {

namespace {

constexpr long kFileNotFound = -2147024894; // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr long kAccessDenied = -2147024891; // E_ACCESSDENIED
constexpr long kFail = -2147467259; // E_FAIL
constexpr long kDiskFull = -2147024784; // HRESULT_FROM_WIN32(ERROR_DISK_FULL)

// Far above any shortcut; a larger file in a shortcut's place is none, and is not read whole.
constexpr qint64 kMaxLinkBytes = 64 * 1024;

// A shortcut is the user's file on the drive, not state the machine keeps: one that does not load
// fails as Windows fails it, and stays where it is, untouched (a copy kept beside it in a Startup
// folder would be opened at every sign-in).
long load(const QString &path, bool forWriting, QJsonObject *link)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return kFileNotFound;
    if (info.size() > kMaxLinkBytes)
        return kFail;
    QFile file(path);
    if (!file.open(forWriting ? QIODevice::ReadWrite : QIODevice::ReadOnly))
        return kAccessDenied;
    const QJsonObject object = QJsonDocument::fromJson(file.read(kMaxLinkBytes)).object();
    if (object.value(QStringLiteral("shellLink")).toInt() != 1)
        return kFail;
    *link = object;
    return 0;
}

long save(const QString &path, const QJsonObject &link)
{
    StateFileWriter::Outcome outcome;
    if (!StateFileWriter::replaceNow(path, QJsonDocument(link).toJson(QJsonDocument::Indented), &outcome))
        return outcome.diskFull ? kDiskFull : kAccessDenied;
    return 0;
}

} // namespace

SimShellLinks::SimShellLinks(SimFaults &faults)
    : m_faults(faults)
{
}

long SimShellLinks::fault(const char *op, const QString &path)
{
    if (const auto f = m_faults.take(QStringLiteral("shelllink"), QLatin1String(op), path))
        return f->error != 0 ? f->error : kFail;
    return 0;
}

long SimShellLinks::setAppUserModelId(const QString &linkPath, const QString &appUserModelId)
{
    QJsonObject link;
    if (long error = fault("load", linkPath); error != 0 || (error = load(linkPath, true, &link)) != 0)
        return error;
    if (const long error = fault("setValue", linkPath))
        return error;
    if (const long error = fault("commit", linkPath))
        return error;
    link.insert(QStringLiteral("appUserModelId"), appUserModelId);
    if (const long error = fault("save", linkPath))
        return error;
    return save(linkPath, link);
}

long SimShellLinks::appUserModelId(const QString &linkPath, QString *appUserModelId)
{
    QJsonObject link;
    if (const long error = load(linkPath, false, &link))
        return error;
    *appUserModelId = link.value(QStringLiteral("appUserModelId")).toString();
    return 0;
}

long SimShellLinks::create(const QString &linkPath, const QString &targetPath)
{
    return save(linkPath, QJsonObject{{QStringLiteral("shellLink"), 1}, {QStringLiteral("target"), targetPath}});
}

long SimShellLinks::target(const QString &linkPath, QString *targetPath)
{
    QJsonObject link;
    if (long error = fault("load", linkPath); error != 0 || (error = load(linkPath, false, &link)) != 0)
        return error;
    *targetPath = link.value(QStringLiteral("target")).toString();
    return 0;
}

} // namespace platform::sim
