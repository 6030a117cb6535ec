#include "features/cleaning/CleanTargetSets.h"

#include <QMap>

#include <algorithm>

namespace {

QString comparablePath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    p = p.toLower();
    while (p.size() > 3 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

struct KeyedLocation
{
    QString path;
    QStringList patterns;
    int minAgeDays = 0;
    bool recursive = true;
};

// Whether b includes every file that a selects.
bool covers(const KeyedLocation &b, const KeyedLocation &a)
{
    bool place = false;
    if (a.path == b.path) {
        place = b.recursive || !a.recursive;
    } else if (b.recursive) {
        const QString prefix = b.path.endsWith(QLatin1Char('/')) ? b.path : b.path + QLatin1Char('/');
        place = a.path.startsWith(prefix);
    }
    if (!place)
        return false;
    if (b.minAgeDays > 0 && !(a.minAgeDays >= 1 && a.minAgeDays >= b.minAgeDays))
        return false;
    if (b.patterns.isEmpty())
        return true;
    if (a.patterns.isEmpty())
        return false;
    return std::all_of(a.patterns.cbegin(), a.patterns.cend(), [&](const QString &p) { return b.patterns.contains(p); });
}

} // namespace

QStringList normalizedPatterns(const QStringList &patterns)
{
    QStringList out;
    for (const QString &pattern : patterns) {
        const QString p = pattern.trimmed().toLower();
        if (!p.isEmpty() && !out.contains(p))
            out.append(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString locationKey(const CleanLocation &location)
{
    return comparablePath(location.path) + QLatin1Char('|') + normalizedPatterns(location.patterns).join(QLatin1Char(';'))
           + QLatin1Char('|') + QString::number(std::max(0, location.minAgeDays)) + QLatin1Char('|')
           + (location.recursive ? QLatin1Char('r') : QLatin1Char('f'));
}

double uniqueLocationsMb(const QList<CleanLocation> &locations, const QHash<QString, double> *sizes)
{
    QMap<QString, KeyedLocation> distinct;
    for (const CleanLocation &location : locations) {
        distinct.insert(locationKey(location), {comparablePath(location.path), normalizedPatterns(location.patterns),
                                                std::max(0, location.minAgeDays), location.recursive});
    }
    double total = 0.0;
    for (auto a = distinct.cbegin(); a != distinct.cend(); ++a) {
        bool covered = false;
        for (auto b = distinct.cbegin(); b != distinct.cend() && !covered; ++b)
            covered = a != b && covers(b.value(), a.value());
        if (!covered && sizes)
            total += sizes->value(a.key(), 0.0);
    }
    return total;
}
