#include "platform/sim/SimScheduledTasks.h"

namespace platform::sim {

namespace {

const QString kTasks = QStringLiteral("tasks");

QString keyOf(const QString &path)
{
    return SimScheduledTasks::fullPath(path).toLower();
}

} // namespace

SimScheduledTasks::SimScheduledTasks(const QString &path)
    : m_file(path)
{
}

QString SimScheduledTasks::fullPath(const QString &path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

void SimScheduledTasks::add(const QList<Task> &added)
{
    m_file.updateObject(kTasks, [&](QJsonObject &tasks) {
        for (const Task &task : added) {
            tasks.insert(keyOf(task.path), QJsonObject{
                                               {QStringLiteral("path"), fullPath(task.path)},
                                               {QStringLiteral("enabled"), task.enabled},
                                               {QStringLiteral("needsElevation"), task.needsElevation},
                                           });
        }
        return true;
    });
}

void SimScheduledTasks::remove(const QString &path)
{
    m_file.updateObject(kTasks, [&](QJsonObject &tasks) {
        tasks.remove(keyOf(path));
        return true;
    });
}

std::optional<SimScheduledTasks::Task> SimScheduledTasks::task(const QString &path)
{
    const QJsonValue entry = m_file.read().value(kTasks).toObject().value(keyOf(path));
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject o = entry.toObject();
    return Task{o.value(QStringLiteral("path")).toString(), o.value(QStringLiteral("enabled")).toBool(true),
                o.value(QStringLiteral("needsElevation")).toBool(true)};
}

bool SimScheduledTasks::setEnabled(const QString &path, bool enabled)
{
    bool found = false;
    const bool written = m_file.updateObject(kTasks, [&](QJsonObject &tasks) {
        QJsonObject entry = tasks.value(keyOf(path)).toObject();
        if (entry.isEmpty())
            return false;
        found = true;
        entry.insert(QStringLiteral("enabled"), enabled);
        tasks.insert(keyOf(path), entry);
        return true;
    });
    return found && written;
}

} // namespace platform::sim
