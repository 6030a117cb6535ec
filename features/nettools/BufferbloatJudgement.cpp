#include "features/nettools/BufferbloatJudgement.h"

#include "features/nettools/BufferbloatPlan.h"

#include <QStringList>

#include <algorithm>

namespace {

const QStringList &grades()
{
    static const QStringList list = {QStringLiteral("A+"), QStringLiteral("A"), QStringLiteral("B"),
                                     QStringLiteral("C"),  QStringLiteral("D"), QStringLiteral("F")};
    return list;
}

TimedSeries settled(const TimedSeries &series)
{
    const auto pending = std::find_if(series.cbegin(), series.cend(), [](const TimedSample &s) { return s.rttMs == SamplePending; });
    return series.first(pending - series.cbegin());
}

bool hasAnswer(const TimedSeries &series)
{
    return std::any_of(series.cbegin(), series.cend(), [](const TimedSample &s) { return s.rttMs >= 0; });
}

SampleSeries samplesBetween(const TimedSeries &series, qint64 fromMs, qint64 toMs)
{
    SampleSeries samples;
    for (const TimedSample &s : series) {
        if (s.timeMs >= fromMs && s.timeMs < toMs)
            samples.append(s.rttMs);
    }
    return samples;
}

const char *const PhaseTexts[] = {"idle", "download", "upload", "finishing"};

// The chart code of a moment from the phase records: 1/2 download warm-up/measured, 3/4 upload
// warm-up/measured, 0 at rest.
int chartPhaseCode(const std::array<PhaseRecord, 3> &phases, qint64 t)
{
    for (const int p : {1, 2}) {
        const PhaseRecord &r = phases[p];
        if (r.startMs >= 0 && t >= r.startMs && !(r.endMs >= 0 && t >= r.endMs))
            return (p == 1 ? 1 : 3) + (t > r.startMs + bufferbloat::WarmUpMs - 1 ? 1 : 0);
    }
    return 0;
}

} // namespace

QString gradeForIncrease(double increaseMs)
{
    int index = 0;
    while (index < int(bufferbloat::GradeLimitsMs.size()) && increaseMs >= bufferbloat::GradeLimitsMs[index])
        ++index;
    return grades().at(index);
}

int gradeIndex(const QString &grade)
{
    return int(grades().indexOf(grade));
}

DirectionResult judgeDirection(const TimedSeries &series, const PhaseRecord &phase, const LatencyStats &reference)
{
    DirectionResult r;
    r.bytes = phase.bytes;
    r.error = phase.error;
    r.httpStatus = phase.httpStatus;
    r.capReached = phase.capReached;
    if (phase.startMs < 0) {
        r.status = QStringLiteral("notRun");
        return r;
    }
    const qint64 end = std::max(phase.startMs, phase.endMs);
    r.seconds = (end - phase.startMs) / 1000.0;
    const qint64 measured = end - phase.startMs - bufferbloat::WarmUpMs;
    r.stats = computeLatencyStats(samplesBetween(series, phase.startMs + bufferbloat::WarmUpMs, end));
    if (phase.bytes >= 1 && measured >= 500 && phase.bytesCounted >= 0)
        r.mbps = double(phase.bytesCounted) * 8.0 / (double(measured) * 1000.0);
    if (r.stats.medianMs >= 0 && reference.medianMs >= 0)
        r.increaseMs = std::max(0.0, r.stats.medianMs - reference.medianMs);
    r.lossy = r.stats.sent - r.stats.received >= 2 && r.stats.lossPercent >= 2.0;

    if (phase.bytes < 1)
        r.status = QStringLiteral("loadFailed");
    else if (r.stats.sent < 8 || measured < 1000)
        r.status = QStringLiteral("tooShort");
    else if (phase.bytesCounted < 262'144)
        r.status = QStringLiteral("loadTooSmall");
    else if (r.stats.received * 2 < r.stats.sent)
        r.status = QStringLiteral("lostUnderLoad");
    else if (reference.medianMs < 0)
        r.status = QStringLiteral("noReference");
    else {
        r.status = QStringLiteral("judged");
        r.grade = gradeForIncrease(r.increaseMs);
    }
    return r;
}

QVariantMap directionResultToMap(const DirectionResult &result, bool complete)
{
    return {
        {QStringLiteral("status"), complete ? result.status : QString()},
        {QStringLiteral("grade"), complete ? result.grade : QString()},
        {QStringLiteral("stats"), latencyStatsToMap(result.stats)},
        {QStringLiteral("increaseMs"), result.increaseMs},
        {QStringLiteral("mbps"), result.mbps},
        {QStringLiteral("seconds"), result.seconds},
        {QStringLiteral("bytes"), result.bytes},
        {QStringLiteral("error"), result.error},
        {QStringLiteral("httpStatus"), result.httpStatus},
        {QStringLiteral("capReached"), result.capReached},
        {QStringLiteral("lossy"), result.lossy},
    };
}

QVariantMap buildBufferbloatMap(const BufferbloatContext &context, const QString &state, qint64 nowMs)
{
    const std::array<TimedSeries, 2> trimmed = {settled(context.series[0]), settled(context.series[1])};
    int reference = context.reference;
    if (reference < 0)
        reference = !hasAnswer(context.series[0]) && hasAnswer(context.series[1]) ? 1 : 0;
    const TimedSeries &series = trimmed[reference];

    std::array<PhaseRecord, 3> phases = context.phases;
    if (context.phase == 0) {
        phases[0].endMs = nowMs;
    } else if (context.phase == 1 || context.phase == 2) {
        PhaseRecord &current = phases[context.phase];
        current.endMs = nowMs;
        current.bytesCounted = context.bytesAtFirstSecond < 0 ? 0 : std::max<qint64>(0, current.bytes - context.bytesAtFirstSecond);
    }

    const PhaseRecord &idle = phases[0];
    const LatencyStats idleStats = computeLatencyStats(samplesBetween(series, idle.startMs, std::max(idle.endMs, idle.startMs)));
    const LatencyStats judgingReference = idleStats.received >= 5 ? idleStats : LatencyStats{};
    const DirectionResult download = judgeDirection(series, phases[1], judgingReference);
    const DirectionResult upload = judgeDirection(series, phases[2], judgingReference);

    QString verdict;
    QString grade;
    QString worst;
    const bool downloadJudged = download.status == QLatin1String("judged");
    const bool uploadJudged = upload.status == QLatin1String("judged");
    if (idleStats.received < 5 || context.noReplies) {
        verdict = QStringLiteral("noReplies");
    } else if (!downloadJudged && !uploadJudged) {
        verdict = QStringLiteral("notJudged");
    } else {
        bool uploadWorse = uploadJudged;
        if (downloadJudged && uploadJudged) {
            const int d = gradeIndex(download.grade);
            const int u = gradeIndex(upload.grade);
            uploadWorse = u > d || (u == d && upload.increaseMs > download.increaseMs);
        }
        verdict = downloadJudged && uploadJudged ? QStringLiteral("judged") : QStringLiteral("partial");
        grade = uploadWorse ? upload.grade : download.grade;
        worst = uploadWorse ? QStringLiteral("upload") : QStringLiteral("download");
    }

    const bool inPhase = context.phase >= 0 && context.phase <= 2;
    const qint64 phaseStart = inPhase ? context.phases[context.phase].startMs : 0;
    const qint64 phaseLength = inPhase ? context.phaseLengthsMs[context.phase] : 0;
    const bool complete = state == QLatin1String("done");

    QVariantMap map = bufferbloatPlanMap(state, context.server);
    map.insert(QStringLiteral("phase"), QLatin1String(PhaseTexts[std::clamp(context.phase, 0, 3)]));
    map.insert(QStringLiteral("phaseElapsedSec"), inPhase ? std::min(nowMs - phaseStart, phaseLength) / 1000.0 : 0.0);
    map.insert(QStringLiteral("phaseSeconds"), phaseLength / 1000.0);
    map.insert(QStringLiteral("elapsedSec"), nowMs / 1000.0);
    map.insert(QStringLiteral("connection"), context.route.connection);
    map.insert(QStringLiteral("internetAddress"), context.targetTexts[reference]);
    map.insert(QStringLiteral("idleStats"), latencyStatsToMap(idleStats));
    map.insert(QStringLiteral("download"), directionResultToMap(download, complete));
    map.insert(QStringLiteral("upload"), directionResultToMap(upload, complete));

    SampleSeries latencies;
    latencies.reserve(series.size());
    for (const TimedSample &s : series)
        latencies.append(s.rttMs);
    const int bucket = std::max(context.bucket, 1);
    map.insert(QStringLiteral("chartLatency"), seriesToVariantList(downsampleSeries(latencies, bucket)));
    QVariantList chartPhases;
    for (qsizetype i = 0; i < series.size(); i += bucket)
        chartPhases.append(chartPhaseCode(context.phases, series.at(i).timeMs));
    map.insert(QStringLiteral("chartPhases"), chartPhases);

    qint64 remaining = 0;
    if (state == QLatin1String("running") && inPhase) {
        remaining = std::max<qint64>(0, phaseLength - (nowMs - phaseStart));
        if (!context.noReplies) {
            for (int later = context.phase + 1; later <= 2; ++later)
                remaining += context.phaseLengthsMs[later];
        }
    }
    map.insert(QStringLiteral("chartCapacity"), int((context.series[reference].size() + remaining / 100 + bucket - 1) / bucket));
    map.insert(QStringLiteral("chartSecondsPerPoint"), bucket * 100 / 1000.0);

    if (complete) {
        map.insert(QStringLiteral("verdict"), verdict);
        map.insert(QStringLiteral("grade"), grade);
        map.insert(QStringLiteral("worstDirection"), worst);
    }
    return map;
}
