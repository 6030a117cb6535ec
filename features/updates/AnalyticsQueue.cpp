#include "features/updates/AnalyticsQueue.h"

#include <QJsonDocument>
#include <QSet>

void AnalyticsQueue::load(const QByteArray &stored)
{
    m_entries.clear();
    const QJsonDocument document = QJsonDocument::fromJson(stored);
    if (!document.isArray())
        return;
    for (const QJsonValue &value : document.array()) {
        if (value.isObject())
            m_entries.append({m_nextId++, value.toObject()});
    }
    trim();
}

QByteArray AnalyticsQueue::toJson() const
{
    return QJsonDocument(events()).toJson(QJsonDocument::Compact);
}

void AnalyticsQueue::append(const QJsonObject &event)
{
    m_entries.append({m_nextId++, event});
    trim();
}

AnalyticsQueue::Batch AnalyticsQueue::batch() const
{
    Batch batch;
    batch.ids.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        batch.ids.append(entry.id);
    batch.body = QJsonDocument(QJsonObject{{QStringLiteral("events"), events()}}).toJson(QJsonDocument::Compact);
    return batch;
}

void AnalyticsQueue::removeSent(const QList<quint64> &ids)
{
    const QSet<quint64> sent(ids.begin(), ids.end());
    m_entries.removeIf([&](const Entry &entry) { return sent.contains(entry.id); });
}

void AnalyticsQueue::clear()
{
    m_entries.clear();
}

QJsonArray AnalyticsQueue::events() const
{
    QJsonArray array;
    for (const Entry &entry : m_entries)
        array.append(entry.event);
    return array;
}

void AnalyticsQueue::trim()
{
    if (m_entries.size() > kMaxEvents)
        m_entries.remove(0, m_entries.size() - kMaxEvents);
}
