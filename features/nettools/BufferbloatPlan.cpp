#include "features/nettools/BufferbloatPlan.h"

#include "platform/Machine.h"
#include "platform/NetworkConfiguration.h"

#include <QVariantList>

namespace {

constexpr quint32 CostUnrestricted = 0x1;
// FIXED, VARIABLE, OVERDATALIMIT, ROAMING and APPROACHINGDATALIMIT; CONGESTED plays no part.
constexpr quint32 CostMeteredMask = 0xD0006;

} // namespace

QVariantMap bufferbloatPlanMap(const QString &state, const QString &server)
{
    QVariantList limits;
    for (const double limit : bufferbloat::GradeLimitsMs)
        limits.append(limit);
    return {
        {QStringLiteral("state"), state},
        {QStringLiteral("capDownloadBytes"), bufferbloat::CapBytes[0]},
        {QStringLiteral("capUploadBytes"), bufferbloat::CapBytes[1]},
        {QStringLiteral("plannedSec"), bufferbloat::PlannedMs / 1000.0},
        {QStringLiteral("gradeLimitsMs"), limits},
        {QStringLiteral("server"), server},
    };
}

QString connectionCostAnswer(long error, quint32 cost)
{
    if (error != 0 || cost == 0)
        return QStringLiteral("unknown");
    if (cost & CostMeteredMask)
        return QStringLiteral("metered");
    if (cost & CostUnrestricted)
        return QStringLiteral("unmetered");
    return QStringLiteral("unknown");
}

QString checkConnectionCost()
{
    quint32 cost = 0;
    const long error = platform::network().connectionCost(&cost);
    return connectionCostAnswer(error, cost);
}
