#pragma once

#include "platform/ShellLinks.h"

namespace platform::sim {

class SimFaults;

// Shortcuts of the simulated machine: real files on its drive, holding the link's target and
// properties as a small JSON document ({"shellLink": 1, "target": …, "appUserModelId": …}); any
// other content is not a shortcut. A file the process may not write cannot be loaded for
// writing. Faults of facility "shelllink", ops "load", "setValue", "commit" and "save" with the
// shortcut's local path as target, fail that step with their error.
class SimShellLinks final : public ShellLinks
{
public:
    explicit SimShellLinks(SimFaults &faults);

    long setAppUserModelId(const QString &linkPath, const QString &appUserModelId) override;
    long appUserModelId(const QString &linkPath, QString *appUserModelId) override;
    long create(const QString &linkPath, const QString &targetPath) override;
    long target(const QString &linkPath, QString *targetPath) override;

private:
    long fault(const char *op, const QString &path);

    SimFaults &m_faults;
};

} // namespace platform::sim
