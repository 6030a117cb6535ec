#include "features/core/NvmlSessions.h"

void NvmlSession::unload()
{
    if (initialised && shutdown)
        shutdown();
    initialised = false;
    if (module) {
        module->unload();
        module.reset();
    }
}

NvmlSessions::~NvmlSessions()
{
    insight.unload();
    statistics.unload();
}
