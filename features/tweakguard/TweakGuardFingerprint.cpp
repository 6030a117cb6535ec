#include "features/tweakguard/TweakGuardFingerprint.h"

#include "playbook/PlaybookTweak.h"
#include "playbook/SnapshotKeys.h"

#include <QCryptographicHash>

QString tweakGuardFingerprint(const PlaybookTweak &tweak)
{
    static constexpr char unitSeparator = '\x1f';
    static constexpr char recordSeparator = '\x1e';
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const PlaybookAction &action : tweak.actions) {
        hash.addData(actionSnapshotKey(action).toUtf8());
        hash.addData(QByteArrayView(&unitSeparator, 1));
        switch (action.kind) {
        case PlaybookActionKind::RegistryValue:
            hash.addData(QByteArray::number(action.valueType));
            hash.addData(QByteArrayView(&unitSeparator, 1));
            hash.addData(action.data);
            break;
        case PlaybookActionKind::Service:
            hash.addData(QByteArray::number(action.serviceStartType));
            break;
        case PlaybookActionKind::ScheduledTask:
            hash.addData(action.taskEnable ? QByteArrayView("1") : QByteArrayView("0"));
            break;
        case PlaybookActionKind::Command:
            hash.addData((action.command + QChar(0x1f) + action.statusCommand).toUtf8());
            break;
        case PlaybookActionKind::PowerSetting:
            hash.addData(QByteArray::number(quint32(action.powerAcValue)));
            break;
        default: // a registry key, or a kind this version does not know: the key says it all
            break;
        }
        hash.addData(QByteArrayView(&recordSeparator, 1));
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

QString tweakGuardMessage(bool polish, const TweakGuardEpisode &episode, int driftCount, int guardedCount, bool inApp)
{
    const bool singular = driftCount == 1 || guardedCount < 2;
    QString subject;
    if (guardedCount < 2)
        subject = polish ? QStringLiteral("zmianę Pacefire") : QStringLiteral("a Pacefire change");
    else if (polish)
        subject = QStringLiteral("%1 z %2 zmian Pacefire").arg(driftCount).arg(guardedCount);
    else
        subject = QStringLiteral("%1 of %2 Pacefire changes").arg(driftCount).arg(guardedCount);

    QString sentence;
    if (!episode.fromBuild.isEmpty() && !episode.toBuild.isEmpty()) {
        if (polish)
            sentence = QStringLiteral("Po aktualizacji Windows %1 → %2 cofnięto %3.").arg(episode.fromBuild, episode.toBuild, subject);
        else
            sentence = QStringLiteral("After Windows update %1 → %2, %3 %4 reverted.")
                           .arg(episode.fromBuild, episode.toBuild, subject, singular ? QStringLiteral("was") : QStringLiteral("were"));
    } else {
        sentence = polish ? QStringLiteral("Windows lub inny program cofnął %1.").arg(subject)
                          : QStringLiteral("Windows or another program reverted %1.").arg(subject);
    }

    QString closing;
    if (inApp)
        closing = polish ? QStringLiteral(" Szczegóły i przywracanie na panelu głównym.") : QStringLiteral(" See the dashboard to restore.");
    else if (polish)
        closing = singular ? QStringLiteral(" Otwórz Pacefire, aby ją przywrócić.") : QStringLiteral(" Otwórz Pacefire, aby je przywrócić.");
    else
        closing = singular ? QStringLiteral(" Open Pacefire to restore it.") : QStringLiteral(" Open Pacefire to restore them.");
    return sentence + closing;
}
