#include "playbook/PlaybookEngine.h"

void PlaybookEngine::loadSnapshots()
{
    // Placeholder: the snapshot store is read once the tweak engine's store lands.
}
