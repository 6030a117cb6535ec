// Live statistics, the health score and the slow probe.
// Placeholder until the statistics land: only the sampling cadence follows the window.

#include "features/core/Backend.h"

#include <QTimer>

void Backend::sampleStats()
{
}

void Backend::sampleSystemCpu(double *usage)
{
    if (usage)
        *usage = 0.0;
}

void Backend::maybeStartSlowProbe(bool)
{
}

qint64 Backend::ownProcessCpuTime() const
{
    return 0;
}

void Backend::setUiActive(bool active)
{
    if (active == m_uiActive)
        return;
    m_uiActive = active;
    m_statsTimer->setInterval(active ? 4000 : 15000);
    emit uiActiveChanged();
}

QString Backend::trayTooltipText() const
{
    return QStringLiteral("Pacefire");
}
