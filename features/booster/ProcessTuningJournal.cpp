#include "features/booster/ProcessTuningJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>

namespace {

constexpr int kRecordVersion = 2;

// A FILETIME written as decimal text; 0 when missing or not a number.
quint64 timeFromJson(const QJsonValue &value)
{
    bool ok = false;
    const quint64 time = value.toString().toULongLong(&ok);
    return ok ? time : 0;
}

bool knownClaims(const TunedProcess &p)
{
    using namespace platform;
    if (!p.holdsAny())
        return false;
    if (p.priorityHeld
        && (p.originalPriority != PriorityClass::Normal
            || (p.appliedPriority != PriorityClass::BelowNormal && p.appliedPriority != PriorityClass::AboveNormal)))
        return false;
    if (p.qosHeld && (p.appliedControlMask != kPowerThrottlingExecutionSpeed || p.appliedStateMask > 1))
        return false;
    if (p.memoryHeld && (p.originalMemoryPriority != MemoryPriority::Normal || p.appliedMemoryPriority != MemoryPriority::Low))
        return false;
    return true;
}

// The record's claims; false when a claim is malformed.
bool readClaims(const QJsonObject &record, TunedProcess *claims)
{
    const qint64 version = record.value(QStringLiteral("v")).toInteger(1);
    if (version <= 1) {
        claims->priorityHeld = true;
        claims->originalPriority = quint32(record.value(QStringLiteral("original")).toInteger());
        claims->appliedPriority = quint32(record.value(QStringLiteral("applied")).toInteger());
        return true;
    }
    if (const QJsonValue priority = record.value(QStringLiteral("priority")); !priority.isUndefined()) {
        const QJsonObject p = priority.toObject();
        claims->priorityHeld = true;
        claims->originalPriority = quint32(p.value(QStringLiteral("o")).toInteger());
        claims->appliedPriority = quint32(p.value(QStringLiteral("a")).toInteger());
        claims->priorityTime = timeFromJson(p.value(QStringLiteral("t")));
    }
    if (const QJsonValue qos = record.value(QStringLiteral("qos")); !qos.isUndefined()) {
        const QJsonArray original = qos.toObject().value(QStringLiteral("o")).toArray();
        const QJsonArray applied = qos.toObject().value(QStringLiteral("a")).toArray();
        if (original.size() != 2 || applied.size() != 2 || original.at(0).toInteger(-1) != 0 || original.at(1).toInteger(-1) != 0)
            return false;
        const qint64 control = applied.at(0).toInteger(-1);
        const qint64 state = applied.at(1).toInteger(-1);
        if (control < 0 || state < 0)
            return false;
        claims->qosHeld = true;
        claims->appliedControlMask = quint32(control);
        claims->appliedStateMask = quint32(state);
    }
    if (const QJsonValue memory = record.value(QStringLiteral("mem")); !memory.isUndefined()) {
        const QJsonObject m = memory.toObject();
        claims->memoryHeld = true;
        claims->originalMemoryPriority = quint32(m.value(QStringLiteral("o")).toInteger());
        claims->appliedMemoryPriority = quint32(m.value(QStringLiteral("a")).toInteger());
        claims->memoryTime = timeFromJson(m.value(QStringLiteral("t")));
    }
    return true;
}

} // namespace

namespace {

void addRecord(const QJsonObject &record, TuningJournalContent &content)
{
    TuningJournalRecord entry;
    entry.pid = quint32(record.value(QStringLiteral("pid")).toInteger());
    const bool claimsRead = readClaims(record, &entry.claims);
    if (entry.pid == 0 || !claimsRead || !knownClaims(entry.claims)) {
        ++content.skippedRecords;
        return;
    }
    entry.created = timeFromJson(record.value(QStringLiteral("created")));
    // A claim made before the process existed cannot have been inherited by its children.
    if (entry.claims.priorityTime < entry.created)
        entry.claims.priorityTime = 0;
    if (entry.claims.memoryTime < entry.created)
        entry.claims.memoryTime = 0;
    content.records.append(entry);
}

// The whole objects among the elements of a top-level array that does not parse as a whole (cut
// short, or damaged somewhere): each record is its own object, so every one that reads is kept.
QList<QJsonObject> wholeObjectsOfArray(const QByteArray &text)
{
    QList<QJsonObject> objects;
    qsizetype i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text.at(i))))
        ++i;
    if (i >= text.size() || text.at(i) != '[')
        return objects;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype start = -1;
    for (++i; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (depth == 0)
                start = c == '{' ? i : -1;
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break; // the end of the array
            if (--depth == 0 && start >= 0) {
                const QJsonDocument document = QJsonDocument::fromJson(text.mid(start, i - start + 1));
                if (document.isObject())
                    objects.append(document.object());
                start = -1;
            }
        }
    }
    return objects;
}

} // namespace

TuningJournalContent parseTuningJournal(const QByteArray &text)
{
    TuningJournalContent content;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        content.damaged = true;
        for (const QJsonObject &record : wholeObjectsOfArray(text))
            addRecord(record, content);
        return content;
    }
    for (const QJsonValue &value : document.array())
        addRecord(value.toObject(), content);
    return content;
}

QByteArray serialiseTuningJournal(const QHash<quint32, TunedProcess> &table)
{
    QJsonArray records;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const TunedProcess &p = it.value();
        if (!p.holdsAny())
            continue;
        QJsonObject record{{QStringLiteral("v"), kRecordVersion},
                           {QStringLiteral("pid"), qint64(it.key())},
                           {QStringLiteral("created"), QString::number(p.created)}};
        if (p.priorityHeld) {
            record.insert(QStringLiteral("priority"), QJsonObject{{QStringLiteral("o"), qint64(p.originalPriority)},
                                                                  {QStringLiteral("a"), qint64(p.appliedPriority)},
                                                                  {QStringLiteral("t"), QString::number(p.priorityTime)}});
        }
        if (p.qosHeld) {
            record.insert(QStringLiteral("qos"),
                          QJsonObject{{QStringLiteral("o"), QJsonArray{0, 0}},
                                      {QStringLiteral("a"), QJsonArray{qint64(p.appliedControlMask), qint64(p.appliedStateMask)}}});
        }
        if (p.memoryHeld) {
            record.insert(QStringLiteral("mem"), QJsonObject{{QStringLiteral("o"), qint64(p.originalMemoryPriority)},
                                                             {QStringLiteral("a"), qint64(p.appliedMemoryPriority)},
                                                             {QStringLiteral("t"), QString::number(p.memoryTime)}});
        }
        records.append(record);
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

ProcessTuningJournal::ProcessTuningJournal(const QString &path)
    : m_path(path)
{
}

bool ProcessTuningJournal::write(const QByteArray &text, StateFileWriter::Outcome *outcome) const
{
    return StateFileWriter::replaceNow(m_path, text, outcome);
}
