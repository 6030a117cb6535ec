#include "features/booster/GameSessionReport.h"

QVariantMap buildGameSessionReport(const QVariantMap &stored)
{
    // Placeholder until the game booster lands: a stored session is shown as it was stored.
    return stored;
}
