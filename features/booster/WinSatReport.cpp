#include "features/booster/WinSatReport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <utility>

QStringList benchmarkSteps(const QString &output, const QString &current)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression runTime(QStringLiteral("\\d+:\\d\\d:\\d\\d"));
    QStringList steps;
    QString step = current;
    for (const QString &raw : output.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1Char('>')) || line.contains(runTime))
            continue;
        QString text = line.mid(1).trimmed();
        // "Assessing CPU Performance '-cpu -encryption'" is the step "Assessing CPU Performance".
        const qsizetype quote = text.indexOf(QLatin1Char('\''));
        if (quote > 0)
            text = text.left(quote).trimmed();
        if (text.isEmpty() || text == step)
            continue;
        step = text.left(90);
        steps.append(step);
    }
    return steps;
}

bool isRegularReportFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isSymLink();
}

bool winSatRunSucceeded(int exitCode, bool normalExit, const QString &reportPath, const QDateTime &startedAtUtc)
{
    if (exitCode != 0 || !normalExit || !isRegularReportFile(reportPath))
        return false;
    return QFileInfo(reportPath).lastModified().toUTC() >= startedAtUtc.addSecs(-2);
}

QVariantMap readWinSatScores(const QByteArray &report, bool *damaged)
{
    static const std::pair<const char *, const char *> keys[] = {
        {"SystemScore", "systemScore"}, {"MemoryScore", "memoryScore"},     {"CpuScore", "cpuScore"},
        {"GraphicsScore", "graphicsScore"}, {"GamingScore", "gamingScore"}, {"DiskScore", "diskScore"},
    };
    QVariantMap scores;
    QXmlStreamReader xml(report);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const auto &[element, key] : keys) {
            if (xml.name() != QLatin1String(element) || scores.contains(QLatin1String(key)))
                continue;
            const QString text = xml.readElementText().trimmed();
            bool ok = false;
            const double score = text.toDouble(&ok);
            if (ok && !xml.hasError())
                scores.insert(QLatin1String(key), score);
            break;
        }
    }
    // What was read before the fault stands: each score is an element of its own.
    if (damaged)
        *damaged = xml.hasError();
    return scores;
}

QVariantMap benchmarkResults(bool runSucceeded, const QString &reportPath, const StateFileReporter &reporter)
{
    QVariantMap results = {{QStringLiteral("done"), true}};
    if (runSucceeded && isRegularReportFile(reportPath)) {
        StateFile file(reportPath, kMaxWinSatReportBytes);
        file.setReporter(reporter);
        QByteArray report;
        if (file.read(&report) == StateFile::ReadStatus::Read) {
            bool damaged = false;
            const QVariantMap scores = readWinSatScores(report, &damaged);
            // The scores shown are not all the report held: the user is told, and the whole
            // report is kept beside it. One without any score is a failed run and says so.
            if (damaged && !scores.isEmpty())
                file.setPartlyDamaged(QStringLiteral("it breaks off: not well-formed XML"));
            results.insert(scores);
        }
    }
    const qsizetype count = results.size() - 1;
    results.insert(QStringLiteral("ok"), runSucceeded && count > 0);
    results.insert(QStringLiteral("scoreCount"), int(count));
    results.insert(QStringLiteral("reportPath"), reportPath);
    return results;
}
