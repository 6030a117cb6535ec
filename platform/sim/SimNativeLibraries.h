#pragma once

#include "platform/NativeLibraries.h"

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// Run-time libraries of the simulated machine: a bare name is looked for in the machine's
// "C:\Windows\System32", then "C:\Windows"; a full path is the file of the machine's drive. The
// file found is a library of the host, loaded as it is, so a test can place a stand-in library
// there under the Windows name; nothing is ever looked for in the host's own library folders.
// A fault of facility "library", op "load" and the name or path as target fails the load.
class SimNativeLibraries final : public NativeLibraries
{
public:
    SimNativeLibraries(SimSystemInfo &system, SimFaults &faults);

    std::unique_ptr<QLibrary> load(const QString &nameOrPath, bool withOwnFolder, long *error) override;

private:
    SimSystemInfo &m_system;
    SimFaults &m_faults;
};

} // namespace platform::sim
