#include "FakeWindowsCleanup.h"

#include <QSet>
#include <cmath>

FakeWindowsCleanup::FakeWindowsCleanup(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}

bool FakeWindowsCleanup::scan()
{
    record(QStringLiteral("scan"));
    return true;
}

bool FakeWindowsCleanup::purge(const QStringList &ids, bool confirmed)
{
    record(QStringLiteral("purge"), {ids, confirmed});
    if (m_refusal.isEmpty())
        return true;
    m_statusCode = m_refusal;
    emit stateChanged();
    return false;
}

void FakeWindowsCleanup::cancel()
{
    record(QStringLiteral("cancel"));
}

QString FakeWindowsCleanup::purgeBlocker() const
{
    const_cast<FakeWindowsCleanup *>(this)->record(QStringLiteral("purgeBlocker"));
    return m_blocker;
}

// The service's rule, kept short: bytes, kibibytes, mebibytes (one decimal below 10), gibibytes.
QString FakeWindowsCleanup::formatBytes(double bytes) const
{
    if (bytes < 0)
        return QStringLiteral("-");
    if (bytes < 1024)
        return QString::number(qint64(bytes)) + QStringLiteral(" B");
    const double kb = bytes / 1024;
    if (kb < 1024)
        return QString::number(qMax<qint64>(1, qint64(std::floor(kb + 0.5)))) + QStringLiteral(" KB");
    const double mb = kb / 1024;
    if (mb < 1024)
        return (mb < 10 ? QString::number(mb, 'f', 1) : QString::number(qint64(std::floor(mb + 0.5)))) + QStringLiteral(" MB");
    return QString::number(mb / 1024, 'f', 1) + QStringLiteral(" GB");
}

double FakeWindowsCleanup::selectionBytes(const QStringList &ids) const
{
    double total = 0;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        for (const QVariant &entry : m_items) {
            const QVariantMap item = entry.toMap();
            if (item.value(QStringLiteral("id")).toString() != id)
                continue;
            const QString state = item.value(QStringLiteral("state")).toString();
            const double bytes = item.value(QStringLiteral("bytes"), -1).toDouble();
            const bool counted = state == QLatin1String("ready") || state == QLatin1String("unknown")
                                 || (m_purging && m_runIds.contains(id));
            if (counted && bytes > 0)
                total += bytes;
            break;
        }
    }
    return total;
}

void FakeWindowsCleanup::publish()
{
    emit itemsChanged();
    emit stateChanged();
    emit progressChanged();
}
