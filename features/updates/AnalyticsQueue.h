#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The usage events waiting to be sent, oldest first, at most kMaxEvents: the newest are kept.
// Each event has an identity of its own for as long as this object lives, so that a batch's
// reply removes exactly the events it carried, whatever was trimmed or added meanwhile.
class AnalyticsQueue
{
public:
    static constexpr int kMaxEvents = 500;

    // The events a batch carries, and its request body {"events": [...]}.
    struct Batch
    {
        QList<quint64> ids;
        QByteArray body;
    };

    // Takes over a stored queue: a JSON array of event objects. Anything else leaves the queue
    // empty; entries that are not objects are left out.
    void load(const QByteArray &stored);
    // The queue as stored: compact JSON text of the array.
    QByteArray toJson() const;

    void append(const QJsonObject &event);
    Batch batch() const;
    void removeSent(const QList<quint64> &ids);
    void clear();

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QJsonArray events() const;

private:
    struct Entry
    {
        quint64 id;
        QJsonObject event;
    };
    void trim();

    QList<Entry> m_entries;
    quint64 m_nextId = 1;
};
