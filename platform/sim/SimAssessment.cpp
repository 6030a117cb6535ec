#include "platform/sim/SimAssessment.h"

#include <QJsonObject>

namespace platform::sim {

namespace {

const char *const kOutcomes[] = {"complete", "fails", "hangs", "noReport", "malformed", "staleReport"};

} // namespace

SimAssessment::SimAssessment(const QString &path)
    : m_file(path)
{
}

SimAssessment::Outcome SimAssessment::outcome()
{
    const QString name = m_file.read().value(QStringLiteral("outcome")).toString();
    for (int i = 0; i < 6; ++i) {
        if (name == QLatin1String(kOutcomes[i]))
            return Outcome(i);
    }
    return Outcome::Complete;
}

int SimAssessment::exitCode()
{
    return m_file.read().value(QStringLiteral("exitCode")).toInt(1);
}

QMap<QString, QString> SimAssessment::scores()
{
    const QJsonObject content = m_file.read();
    if (!content.contains(QStringLiteral("scores"))) {
        return {{QStringLiteral("SystemScore"), QStringLiteral("8.1")}, {QStringLiteral("MemoryScore"), QStringLiteral("8.1")},
                {QStringLiteral("CpuScore"), QStringLiteral("8.1")},    {QStringLiteral("GraphicsScore"), QStringLiteral("9.9")},
                {QStringLiteral("GamingScore"), QStringLiteral("9.9")}, {QStringLiteral("DiskScore"), QStringLiteral("8.95")}};
    }
    QMap<QString, QString> scores;
    const QJsonObject stored = content.value(QStringLiteral("scores")).toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        scores.insert(it.key(), it.value().toString());
    return scores;
}

void SimAssessment::setOutcome(Outcome outcome, int exitCode)
{
    m_file.update([&](QJsonObject &content) {
        content.insert(QStringLiteral("outcome"), QLatin1String(kOutcomes[int(outcome)]));
        content.insert(QStringLiteral("exitCode"), exitCode);
        return true;
    });
}

void SimAssessment::setScores(const QMap<QString, QString> &scores)
{
    m_file.update([&](QJsonObject &content) {
        QJsonObject stored;
        for (auto it = scores.begin(); it != scores.end(); ++it)
            stored.insert(it.key(), it.value());
        content.insert(QStringLiteral("scores"), stored);
        return true;
    });
}

} // namespace platform::sim
