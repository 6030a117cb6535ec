#include "features/booster/GameSessionReport.h"

#include "features/booster/BoostSessionStats.h"

#include <QSet>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace {

const QStringList &hintNames()
{
    static const QStringList names = {QStringLiteral("gpuLimited"), QStringLiteral("cpuLikely"),     QStringLiteral("thermalThrottle"),
                                      QStringLiteral("powerLimit"), QStringLiteral("ramFull"),       QStringLiteral("backgroundHog"),
                                      QStringLiteral("noData")};
    return names;
}

struct NumberKey
{
    const char *key;
    qint64 max;
};

constexpr NumberKey kNumberKeys[] = {
    {"startedMs", 9000000000000000LL}, {"seconds", 9000000000LL}, {"samples", 9000000000LL}, {"cpuAvg", 100},
    {"cpuPeak", 100},                  {"ramAvg", 100},           {"ramPeak", 100},          {"gpuAvg", 100},
    {"gpuPeak", 100},                  {"thermalPercent", 100},   {"powerPercent", 100},     {"tempAvg", 130},
    {"tempPeak", 130},
};

// The value as a number in 0…max, whole; -1 when it is none or out of range.
qint64 boundedNumber(const QVariant &value, qint64 max)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 0 || number > double(max))
        return -1;
    return qint64(number);
}

// sum / count rounded half away from zero; -1 without readings.
qint64 average(qint64 sum, int count)
{
    return count == 0 ? -1 : std::llround(double(sum) / double(count));
}

qint64 share(int part, int whole)
{
    return whole == 0 ? -1 : std::llround(double(part) * 100.0 / double(whole));
}

} // namespace

QVariantMap buildGameSessionReport(const QVariantMap &stored)
{
    const QString game = stored.value(QStringLiteral("game")).toString().left(200).trimmed();
    if (game.isEmpty())
        return {};
    QVariantMap report;
    report.insert(QStringLiteral("game"), game);
    for (const NumberKey &number : kNumberKeys) {
        const QString key = QString::fromLatin1(number.key);
        report.insert(key, boundedNumber(stored.value(key), number.max));
    }

    QVariantList background;
    for (const QVariant &item : stored.value(QStringLiteral("background")).toList()) {
        if (background.size() == 3)
            break;
        const QVariantMap entry = item.toMap();
        const QString exe = entry.value(QStringLiteral("exe")).toString().left(260);
        bool ok = false;
        const double cpu = entry.value(QStringLiteral("cpu")).toDouble(&ok);
        if (exe.isEmpty() || !ok || !std::isfinite(cpu) || cpu < 0 || cpu > 100)
            continue;
        background.append(QVariantMap{{QStringLiteral("exe"), exe}, {QStringLiteral("cpu"), cpu}});
    }
    report.insert(QStringLiteral("background"), background);

    QStringList hints;
    for (const QString &hint : stored.value(QStringLiteral("hints")).toStringList()) {
        if (hintNames().contains(hint) && !hints.contains(hint))
            hints.append(hint);
    }
    report.insert(QStringLiteral("hints"), hints);
    return report;
}

QVariantMap sessionReportFromStats(const BoostSessionStats &s, const QString &game, qint64 startedMs, qint64 elapsedMs,
                                   quint32 processorCount)
{
    QVariantMap report{
        {QStringLiteral("game"), game},
        {QStringLiteral("startedMs"), startedMs},
        {QStringLiteral("seconds"), elapsedMs / 1000},
        {QStringLiteral("samples"), s.samples},
        {QStringLiteral("cpuAvg"), average(s.cpuSum, s.cpuCount)},
        {QStringLiteral("cpuPeak"), s.cpuPeak},
        {QStringLiteral("ramAvg"), average(s.ramSum, s.ramCount)},
        {QStringLiteral("ramPeak"), s.ramPeak},
        {QStringLiteral("gpuAvg"), average(s.gpuSum, s.gpuCount)},
        {QStringLiteral("gpuPeak"), s.gpuPeak},
        {QStringLiteral("tempAvg"), average(s.tempSum, s.tempCount)},
        {QStringLiteral("tempPeak"), s.tempPeak},
        {QStringLiteral("thermalPercent"), share(s.thermalSamples, s.reasonSamples)},
        {QStringLiteral("powerPercent"), share(s.powerSamples, s.reasonSamples)},
    };

    struct Busy
    {
        QString exe;
        double share;
    };
    QList<Busy> busiest;
    if (s.backgroundWallMs > 0) {
        const double capacity = double(s.backgroundWallMs) * 10000.0 * double(std::max<quint32>(processorCount, 1));
        for (auto it = s.backgroundCpu.cbegin(); it != s.backgroundCpu.cend(); ++it) {
            if (it.value() != 0)
                busiest.append({it.key(), std::min(double(it.value()) * 100.0 / capacity, 100.0)});
        }
        std::sort(busiest.begin(), busiest.end(),
                  [](const Busy &a, const Busy &b) { return a.share != b.share ? a.share > b.share : a.exe < b.exe; });
        busiest = busiest.mid(0, 3);
    }
    QVariantList background;
    for (const Busy &b : std::as_const(busiest))
        background.append(QVariantMap{{QStringLiteral("exe"), b.exe}, {QStringLiteral("cpu"), std::round(b.share * 10.0) / 10.0}});
    report.insert(QStringLiteral("background"), background);

    QStringList hints;
    if (s.samples < 10 || (s.gpuCount == 0 && s.cpuCount == 0)) {
        hints.append(QStringLiteral("noData"));
    } else {
        if (s.gpuCount >= 10 && qint64(s.gpuHighSamples) * 100 >= qint64(s.gpuCount) * 50)
            hints.append(QStringLiteral("gpuLimited"));
        if (s.pairedSamples >= 10 && qint64(s.cpuBoundSamples) * 100 >= qint64(s.pairedSamples) * 50)
            hints.append(QStringLiteral("cpuLikely"));
        if (s.reasonSamples >= 10 && s.thermalSamples >= 2 && qint64(s.thermalSamples) * 100 >= qint64(s.reasonSamples) * 5)
            hints.append(QStringLiteral("thermalThrottle"));
        if (s.reasonSamples >= 10 && qint64(s.powerSamples) * 100 >= qint64(s.reasonSamples) * 25)
            hints.append(QStringLiteral("powerLimit"));
        if (s.ramCount >= 10 && qint64(s.ramHighSamples) * 100 >= qint64(s.ramCount) * 25)
            hints.append(QStringLiteral("ramFull"));
        if (!busiest.isEmpty() && busiest.first().share >= 10.0)
            hints.append(QStringLiteral("backgroundHog"));
    }
    report.insert(QStringLiteral("hints"), hints);
    return report;
}
