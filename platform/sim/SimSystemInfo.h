#pragma once

#include "platform/SystemInfo.h"
#include "platform/sim/SimStateFile.h"

#include <atomic>

namespace platform::sim {

// Facts about the simulated machine, kept in "machine.json" of its folder. A process counts as
// elevated when the environment variable PACEFIRE_SIM_ELEVATED says so (the elevated restart
// sets it, and children inherit it as they inherit a token); otherwise the machine's session
// setting decides.
class SimSystemInfo final : public SystemInfo
{
public:
    SimSystemInfo(const QString &root, const QString &machineFile);

    bool isElevated() override;
    QString userSid() override;
    QString userName() override;
    QString hostName() override;
    WindowsVersion windowsVersion() override;
    QString processorArchitecture() override;
    QString systemLocaleName() override;
    quint32 oemCodePage() override;
    QString knownFolder(KnownFolder folder) override;

    SimStateFile &file() { return m_file; }
    // Makes this process elevated (1), not elevated (0), or leaves it to the environment and the
    // machine's session (-1).
    void setElevationOverride(int elevated) { m_elevationOverride.store(elevated); }
    int elevationOverride() const { return m_elevationOverride.load(); }

private:
    QString m_root;
    SimStateFile m_file;
    std::atomic<int> m_elevationOverride{-1};
};

} // namespace platform::sim
