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

bool isWinSatScore(double score)
{
    // NaN fails both comparisons; infinities fail one.
    return score >= kMinWinSatScore && score <= kMaxWinSatScore;
}

QVariantMap readWinSatScores(const QByteArray &report, bool *damaged, QStringList *unreadable)
{
    static const std::pair<const char *, const char *> keys[] = {
        {"SystemScore", "systemScore"}, {"MemoryScore", "memoryScore"},     {"CpuScore", "cpuScore"},
        {"GraphicsScore", "graphicsScore"}, {"GamingScore", "gamingScore"}, {"DiskScore", "diskScore"},
    };
    QVariantMap scores;
    QStringList outside;
    QXmlStreamReader xml(report);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const auto &[element, key] : keys) {
            const QLatin1String name(key);
            if (xml.name() != QLatin1String(element) || scores.contains(name) || outside.contains(name))
                continue;
            const QString text = xml.readElementText().trimmed();
            // A score the damage cuts is not what the report held: neither shown nor named.
            if (xml.hasError())
                break;
            bool ok = false;
            const double score = text.toDouble(&ok);
            // A text that is no number ("abc", "0x10", "1e999") or a number the scale has no room
            // for (1e308, -5, NaN) is no score of the tool: named, never dropped unseen.
            if (ok && isWinSatScore(score))
                scores.insert(name, score);
            else
                outside.append(name);
            break;
        }
    }
    // What was read before the fault stands: each score is an element of its own.
    if (damaged)
        *damaged = xml.hasError();
    if (unreadable)
        *unreadable = outside;
    return scores;
}

QVariantMap benchmarkResults(bool runSucceeded, const QString &reportPath, const StateFileReporter &reporter)
{
    QVariantMap results = {{QStringLiteral("done"), true}};
    QString failure = runSucceeded ? QString() : QStringLiteral("run");
    QStringList unreadable;
    if (runSucceeded && isRegularReportFile(reportPath)) {
        StateFile file(reportPath, kMaxWinSatReportBytes);
        // The card tells the cause the notice of the report tells.
        file.setReporter([&failure, &reporter](const StateFileProblem &problem) {
            if (problem.kind == StateFileProblem::TooLarge)
                failure = QStringLiteral("reportTooLarge");
            StateFile::report(reporter, problem);
        });
        QByteArray report;
        if (file.read(&report) == StateFile::ReadStatus::Read) {
            bool damaged = false;
            const QVariantMap scores = readWinSatScores(report, &damaged, &unreadable);
            // The scores shown are not all the report held: the user is told, and the whole
            // report is kept beside it. One damaged before its first score has nothing to show:
            // it is told as damaged and kept aside, the run that wrote it being no cause.
            if (damaged && !scores.isEmpty()) {
                file.setPartlyDamaged(QStringLiteral("it breaks off: not well-formed XML"));
            } else if (damaged) {
                failure = QStringLiteral("reportDamaged");
                file.setDamaged(QStringLiteral("not well-formed XML before its first score"));
            }
            results.insert(scores);
        }
    }
    const qsizetype count = results.size() - 1;
    if (failure.isEmpty() && count == 0)
        failure = unreadable.isEmpty() ? QStringLiteral("run") : QStringLiteral("scoresOutsideScale");
    results.insert(QStringLiteral("ok"), runSucceeded && count > 0);
    results.insert(QStringLiteral("scoreCount"), int(count));
    results.insert(QStringLiteral("reportPath"), reportPath);
    results.insert(QStringLiteral("outsideScale"), unreadable);
    results.insert(QStringLiteral("failure"), failure);
    return results;
}
