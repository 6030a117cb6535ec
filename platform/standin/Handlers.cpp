#include "Invocation.h"

namespace standin {

QList<HandlerEntry> handlers()
{
    // Each program's handlers join this list as the program gains commands it answers.
    return {};
}

} // namespace standin
