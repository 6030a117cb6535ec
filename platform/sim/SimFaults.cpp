#include "platform/sim/SimFaults.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

namespace platform::sim {

QJsonObject Fault::toJson() const
{
    return {
        {QStringLiteral("facility"), facility},
        {QStringLiteral("op"), op},
        {QStringLiteral("target"), target},
        {QStringLiteral("error"), qint64(error)},
        {QStringLiteral("hangMs"), hangMs},
        {QStringLiteral("exitCode"), exitCode},
        {QStringLiteral("output"), output},
        {QStringLiteral("errorOutput"), errorOutput},
        {QStringLiteral("times"), times},
        {QStringLiteral("gate"), gate},
    };
}

Fault Fault::programExit(const QString &program, const QString &target, int exitCode)
{
    Fault fault;
    fault.facility = QStringLiteral("process");
    fault.op = program;
    fault.target = target;
    fault.exitCode = exitCode;
    return fault;
}

Fault Fault::fromJson(const QJsonObject &o)
{
    Fault f;
    f.facility = o.value(QStringLiteral("facility")).toString();
    f.op = o.value(QStringLiteral("op")).toString();
    f.target = o.value(QStringLiteral("target")).toString();
    f.error = long(o.value(QStringLiteral("error")).toInteger());
    f.hangMs = o.value(QStringLiteral("hangMs")).toInt();
    f.exitCode = o.value(QStringLiteral("exitCode")).toInt();
    f.output = o.value(QStringLiteral("output")).toString();
    f.errorOutput = o.value(QStringLiteral("errorOutput")).toString();
    f.times = o.value(QStringLiteral("times")).toInt(-1);
    f.gate = o.value(QStringLiteral("gate")).toString();
    return f;
}

SimFaults::SimFaults(const QString &path)
    : m_file(path)
{
}

namespace {
bool matches(const Fault &f, const QString &facility, const QString &op, const QString &target)
{
    if (f.times == 0 || f.facility != facility)
        return false;
    if (!f.op.isEmpty() && f.op != QLatin1String("*") && f.op != op)
        return false;
    return f.target.isEmpty() || target.startsWith(f.target, Qt::CaseInsensitive);
}
} // namespace

std::optional<Fault> SimFaults::take(const QString &facility, const QString &op, const QString &target)
{
    const QJsonArray rules = m_file.read().value(QStringLiteral("rules")).toArray();
    if (rules.isEmpty())
        return std::nullopt;
    std::optional<Fault> hit;
    for (const QJsonValue &rule : rules) {
        const Fault f = Fault::fromJson(rule.toObject());
        if (matches(f, facility, op, target)) {
            hit = f;
            break;
        }
    }
    if (!hit)
        return std::nullopt;
    if (hit->times > 0) {
        // Use up one firing on the freshest table: another process may have used it meanwhile.
        std::optional<Fault> taken;
        m_file.update([&](QJsonObject &content) {
            QJsonArray fresh = content.value(QStringLiteral("rules")).toArray();
            for (qsizetype i = 0; i < fresh.size(); ++i) {
                Fault f = Fault::fromJson(fresh[i].toObject());
                if (!matches(f, facility, op, target))
                    continue;
                taken = f;
                if (f.times > 0) {
                    --f.times;
                    fresh[i] = f.toJson();
                }
                content.insert(QStringLiteral("rules"), fresh);
                return true;
            }
            return false;
        });
        hit = taken;
        if (!hit)
            return std::nullopt;
    }
    if (!hit->gate.isEmpty()) {
        QElapsedTimer waited;
        waited.start();
        const qint64 limit = hit->hangMs > 0 ? hit->hangMs : 60000;
        while (QFileInfo::exists(hit->gate) && waited.elapsed() < limit)
            QThread::msleep(2);
    } else if (hit->hangMs > 0) {
        QThread::msleep(ulong(hit->hangMs));
    }
    return hit;
}

bool SimFaults::has(const QString &facility)
{
    const QJsonArray rules = m_file.read().value(QStringLiteral("rules")).toArray();
    for (const QJsonValue &rule : rules) {
        const QJsonObject o = rule.toObject();
        if (o.value(QStringLiteral("facility")).toString() == facility && o.value(QStringLiteral("times")).toInt(-1) != 0)
            return true;
    }
    return false;
}

void SimFaults::add(const Fault &fault)
{
    m_file.update([&](QJsonObject &content) {
        QJsonArray rules = content.value(QStringLiteral("rules")).toArray();
        rules.append(fault.toJson());
        content.insert(QStringLiteral("rules"), rules);
        return true;
    });
}

void SimFaults::clear()
{
    m_file.update([](QJsonObject &content) {
        content.insert(QStringLiteral("rules"), QJsonArray());
        return true;
    });
}

} // namespace platform::sim
