#pragma once

#include "playbook/PlaybookTweak.h"

#include <QList>

class PlaybookEngine;

// The tweaks the crash test applies, in order, both in the process it kills and in the test
// that checks what is left: every catalogue tweak that can be taken back completely (no command,
// no deletion of a key), and one tweak of the kinds the catalogue lacks (power settings in the
// active plan, a service, a key the tweak creates).
namespace SnapshotCrashPlan {

QList<PlaybookTweak> tweaks(const PlaybookEngine &engine);

} // namespace SnapshotCrashPlan
