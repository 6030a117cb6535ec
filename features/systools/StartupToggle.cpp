#include "features/systools/StartupToggle.h"

#include "features/core/StartupApproved.h"
#include "features/systools/StartupItems.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

QVariantMap findEntry(const QVariantList &items, const QString &id)
{
    for (const QVariant &item : items) {
        const QVariantMap entry = item.toMap();
        if (entry.value(QStringLiteral("id")).toString() == id)
            return entry;
    }
    return {};
}

bool entryExists(const QVariantMap &entry)
{
    const QString source = entry.value(QStringLiteral("source")).toString();
    const QString valueName = entry.value(QStringLiteral("valueName")).toString();
    if (valueName.isEmpty() || entry.value(QStringLiteral("approved")).toString().isEmpty())
        return false;
    if (source == QLatin1String("registry")) {
        bool ok = false;
        const int runKey = entry.value(QStringLiteral("runKey")).toInt(&ok);
        if (!ok || runKey < 0 || runKey >= startupRunKeys().size())
            return false;
        const StartupRunKey &row = startupRunKeys()[runKey];
        platform::RegValue value;
        return platform::registry().queryValue(row.hive, row.subKey, valueName, &value) == platform::win32::Success;
    }
    if (source == QLatin1String("file")) {
        const QString path = entry.value(QStringLiteral("path")).toString();
        return !path.isEmpty() && QFileInfo(path).isFile();
    }
    return false;
}

// What Task Manager writes: 0x02 on, 0x03 off with the moment of turning off as a FILETIME.
QByteArray approvalBytes(bool enable, const QDateTime &nowUtc)
{
    QByteArray bytes(12, '\0');
    bytes[0] = char(enable ? 0x02 : 0x03);
    if (!enable)
        qToLittleEndian<quint64>(quint64(platform::fileTimeOf(nowUtc)), bytes.data() + 4);
    return bytes;
}

bool applyApproval(platform::RegHive hive, const QString &approved, const QString &valueName, bool enable,
                   const QDateTime &nowUtc)
{
    if (!writeStartupApproved(hive, approved, valueName, approvalBytes(enable, nowUtc)))
        return false;
    const QByteArray back = readStartupApproved(hive, approved, valueName);
    if (back.isEmpty())
        return enable;
    return startupApprovedEnabled(back) == enable;
}

// An entry an older version turned off by renaming its file gets its name back; an approval value
// that says off is switched on too, or the entry would stay off.
bool restoreLegacyFile(platform::RegHive hive, const QString &approved, const QString &valueName, const QString &path,
                       const QDateTime &nowUtc)
{
    const QString target = path.chopped(kStartupDisabledSuffix.size());
    if (QFileInfo::exists(target) || !QFile::rename(path, target))
        return false;
    const QByteArray current = readStartupApproved(hive, approved, valueName);
    if (!current.isEmpty() && !startupApprovedEnabled(current))
        return writeStartupApproved(hive, approved, valueName, approvalBytes(true, nowUtc));
    return true;
}

} // namespace

StartupToggleResult applyStartupToggle(const StartupToggleRequest &request)
{
    StartupToggleResult result;
    const QVariantMap entry = findEntry(request.items, request.id);
    const QString name = entry.value(QStringLiteral("name")).toString();
    if (!entryExists(entry)) {
        result.kind = StartupToggleResult::Kind::Missing;
        result.messagePl = QStringLiteral("Tego wpisu autostartu już nie ma. Lista została odświeżona.");
        result.messageEn = QStringLiteral("This startup entry no longer exists. The list was refreshed.");
        result.messageType = QStringLiteral("warning");
        result.rescan = true;
        return result;
    }
    const bool legacy = entry.value(QStringLiteral("legacy")).toBool();
    const bool enabled = entry.value(QStringLiteral("enabled")).toBool();
    if (!request.enable) {
        if (entry.value(QStringLiteral("protected")).toBool()) {
            result.kind = StartupToggleResult::Kind::ProtectedRefused;
            result.messagePl = QStringLiteral("„%1” to oprogramowanie zabezpieczające. Pacefire nie wyłącza go z autostartu.").arg(name);
            result.messageEn = QStringLiteral("\"%1\" is security software. Pacefire does not turn it off at startup.").arg(name);
            result.messageType = QStringLiteral("warning");
            return result;
        }
        if (legacy || !enabled) {
            result.kind = StartupToggleResult::Kind::NothingToDo;
            result.rescan = true;
            return result;
        }
    } else if (!legacy && enabled) {
        result.kind = StartupToggleResult::Kind::NothingToDo;
        result.rescan = true;
        return result;
    }
    if (entry.value(QStringLiteral("needsAdmin")).toBool() && !request.elevated) {
        result.kind = StartupToggleResult::Kind::AdminRequired;
        return result;
    }

    const bool machine = entry.value(QStringLiteral("scope")).toString() == QLatin1String("machine");
    const platform::RegHive hive = machine ? platform::RegHive::LocalMachine : platform::RegHive::CurrentUser;
    const QString approved = entry.value(QStringLiteral("approved")).toString();
    const QString valueName = entry.value(QStringLiteral("valueName")).toString();
    result.kind = StartupToggleResult::Kind::Applied;
    result.ok = legacy ? restoreLegacyFile(hive, approved, valueName, entry.value(QStringLiteral("path")).toString(), request.nowUtc)
                       : applyApproval(hive, approved, valueName, request.enable, request.nowUtc);
    result.auditText = QStringLiteral("startup %1: %2 (%3, %4)")
                           .arg(request.enable ? QStringLiteral("enable") : QStringLiteral("disable"), name,
                                entry.value(QStringLiteral("location")).toString(), valueName);
    if (result.ok && !machine && approved == QLatin1String("Run") && valueName.compare(QLatin1String("Pacefire"), Qt::CaseInsensitive) == 0)
        result.autostart = request.enable;
    if (!result.ok) {
        result.messagePl = QStringLiteral("Nie udało się zmienić autostartu „%1”.").arg(name);
        result.messageEn = QStringLiteral("Could not change the startup setting of \"%1\".").arg(name);
        result.messageType = QStringLiteral("error");
    } else if (request.enable) {
        result.messagePl = QStringLiteral("„%1” znowu uruchomi się razem z Windows.").arg(name);
        result.messageEn = QStringLiteral("\"%1\" will start with Windows again.").arg(name);
        result.messageType = QStringLiteral("success");
    } else {
        result.messagePl = QStringLiteral("„%1” nie uruchomi się razem z Windows. Możesz to cofnąć tutaj lub w Menedżerze zadań.").arg(name);
        result.messageEn = QStringLiteral("\"%1\" will no longer start with Windows. You can undo this here or in Task Manager.").arg(name);
        result.messageType = QStringLiteral("success");
    }
    result.rescan = true;
    return result;
}
