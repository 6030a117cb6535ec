#include "features/restore/RestorePointList.h"

#include "features/core/ScriptText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString kLocalFormat = QStringLiteral("yyyy-MM-dd HH:mm");

QString localText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(kLocalFormat) : QString();
}

QString utcText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

} // namespace

const StateFile::JsonMembers &softRestoreMembers()
{
    static const StateFile::JsonMembers members{{QStringLiteral("tweaks"), QJsonValue::Array, true}};
    return members;
}

void appendWindowsRestorePoint(RestorePointRows &rows, const QJsonObject &point)
{
    QDateTime created = QDateTime::fromString(point.value(QStringLiteral("CreationTime")).toString(), Qt::ISODate);
    // The query prints the time in UTC without saying so.
    if (created.isValid())
        created.setTimeSpec(Qt::UTC);
    const int sequence = point.value(QStringLiteral("SequenceNumber")).toInt();
    rows.append({created,
                 QVariantMap{
                     {QStringLiteral("key"), QStringLiteral("hard:%1").arg(sequence)},
                     {QStringLiteral("seq"), sequence},
                     {QStringLiteral("name"), point.value(QStringLiteral("Description")).toString()},
                     {QStringLiteral("date"), localText(created)},
                     {QStringLiteral("dateUtc"), utcText(created)},
                     {QStringLiteral("type"), QStringLiteral("hard")},
                     {QStringLiteral("category"), QStringLiteral("hard")},
                     {QStringLiteral("restorable"), true},
                     {QStringLiteral("deletable"), false},
                     {QStringLiteral("notes"), QString()},
                 }});
}

std::pair<QDateTime, QVariantMap> softRestoreEntry(const QFileInfo &file, const QJsonObject &content)
{
    QDateTime time = QDateTime::fromString(content.value(QStringLiteral("savedAtUtc")).toString(), Qt::ISODate);
    if (!time.isValid())
        time = file.lastModified();
    time = time.toUTC();

    const QJsonValue nameValue = content.value(QStringLiteral("name"));
    const QJsonArray tweaks = content.value(QStringLiteral("tweaks")).toArray();
    int actionCount = 0;
    for (const QJsonValue &tweak : tweaks)
        actionCount += int(tweak.toObject().value(QStringLiteral("actions")).toArray().size());
    const QString path = file.absoluteFilePath();
    return {time,
            QVariantMap{
                {QStringLiteral("key"), QStringLiteral("soft:") + path},
                {QStringLiteral("path"), path},
                {QStringLiteral("seq"), -1},
                {QStringLiteral("name"), nameValue.isString() ? nameValue.toString() : file.completeBaseName()},
                {QStringLiteral("date"), localText(time)},
                {QStringLiteral("dateUtc"), utcText(time)},
                {QStringLiteral("type"), QStringLiteral("soft")},
                {QStringLiteral("category"), QStringLiteral("soft")},
                {QStringLiteral("notes"), content.value(QStringLiteral("notes")).toString()},
                // A whole number an int holds; any other (a fraction, text, 1e300) reads as 2.
                {QStringLiteral("version"), content.value(QStringLiteral("version")).toInt(2)},
                {QStringLiteral("tweakCount"), qint64(tweaks.size())},
                {QStringLiteral("actionCount"), actionCount},
                {QStringLiteral("sizeBytes"), qint64(file.size())},
                {QStringLiteral("restorable"), true},
                {QStringLiteral("deletable"), true},
            }};
}

QVariantList buildRestorePointList(const QString &windowsOutput, const QString &softFolder, const StateFileReporter &reporter)
{
    RestorePointRows rows;
    const QString output = windowsOutput.trimmed();
    if (!output.isEmpty() && output != QLatin1String("[]")) {
        // A description is the text of whoever made the point, kept as a page can show it.
        const QJsonValue document = parseScriptJson(output.toUtf8());
        if (document.isArray()) {
            for (const QJsonValue &point : document.toArray())
                appendWindowsRestorePoint(rows, point.toObject());
        } else if (document.isObject()) {
            appendWindowsRestorePoint(rows, document.toObject());
        }
    }

    // A folder or a pipe in a file's place is damage like any other.
    QFileInfoList files = StateFile::entries(softFolder, {QStringLiteral("*.json")});
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta > tb : a.fileName() < b.fileName();
    });
    for (const QFileInfo &file : std::as_const(files)) {
        // A point the list cannot show is the user's all the same: kept aside, never dropped
        // without a word.
        StateFile reader(file.absoluteFilePath());
        reader.setReporter(reporter);
        QJsonDocument document;
        if (reader.readJson(StateFile::JsonShape::Object, &document, softRestoreMembers()) != StateFile::ReadStatus::Read)
            continue;
        rows.append(softRestoreEntry(file, document.object()));
    }

    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        if (a.first.isValid() != b.first.isValid())
            return a.first.isValid();
        return a.first.isValid() && a.first > b.first;
    });
    QVariantList list;
    for (const auto &row : std::as_const(rows))
        list.append(row.second);
    return list;
}
