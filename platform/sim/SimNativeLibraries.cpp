#include "platform/sim/SimNativeLibraries.h"

#include "platform/WinPath.h"
#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSystemInfo.h"

#include <QFileInfo>

namespace platform::sim {

SimNativeLibraries::SimNativeLibraries(SimSystemInfo &system, SimFaults &faults)
    : m_system(system)
    , m_faults(faults)
{
}

std::unique_ptr<QLibrary> SimNativeLibraries::load(const QString &nameOrPath, bool, long *error)
{
    const auto fail = [error](long code) {
        if (error)
            *error = code;
        return nullptr;
    };
    if (const auto fault = m_faults.take(QStringLiteral("library"), QStringLiteral("load"), nameOrPath); fault && fault->error != 0)
        return fail(fault->error);

    QStringList candidates;
    if (WinPath::isAbsolute(nameOrPath)) {
        candidates << WinPath::toLocal(nameOrPath);
    } else if (!nameOrPath.contains(QLatin1Char('\\')) && !nameOrPath.contains(QLatin1Char('/'))) {
        for (const KnownFolder folder : {KnownFolder::System32, KnownFolder::Windows})
            candidates << m_system.knownFolder(folder) + QLatin1Char('/') + nameOrPath;
    }
    for (const QString &candidate : std::as_const(candidates)) {
        const QFileInfo file(candidate);
        if (!file.isFile())
            continue;
        auto library = std::make_unique<QLibrary>(file.absoluteFilePath());
        if (!library->load())
            return fail(193); // ERROR_BAD_EXE_FORMAT: there, but not a library
        if (error)
            *error = win32::Success;
        return library;
    }
    return fail(win32::ModuleNotFound);
}

} // namespace platform::sim
