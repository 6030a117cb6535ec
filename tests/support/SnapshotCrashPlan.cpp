#include "tests/support/SnapshotCrashPlan.h"

#include "playbook/PlaybookCatalogue.h"
#include "playbook/PlaybookEngine.h"
#include "tests/support/PlaybookTestSupport.h"

#include <algorithm>

namespace SnapshotCrashPlan {

namespace {

PlaybookTweak extraKinds()
{
    PlaybookTweak tweak;
    tweak.id = QStringLiteral("crash.extra-kinds");
    tweak.title = tweak.id;
    PlaybookAction key;
    key.kind = PlaybookActionKind::RegistryKey;
    key.path = QStringLiteral("HKLM\\SOFTWARE\\Pacefire Crash Test\\Created");
    PlaybookAction service;
    service.kind = PlaybookActionKind::Service;
    service.serviceName = QStringLiteral("SysMain");
    service.serviceStartType = 4;
    tweak.actions = {key, service,
                     // Sleep after, and turn off the display after: never.
                     PlaybookTestSupport::sleepAction(0),
                     PlaybookTestSupport::powerAction(QStringLiteral("7516b95f-f776-4464-8c53-06167f40cc99"),
                                                      QStringLiteral("3c0bc021-c8a8-4e07-a973-6b14cbcb2b7e"), 0)};
    return tweak;
}

bool completelyReversible(const PlaybookTweak &tweak)
{
    return tweakIsReversible(tweak)
        && std::none_of(tweak.actions.cbegin(), tweak.actions.cend(),
                        [](const PlaybookAction &action) { return action.kind == PlaybookActionKind::Command; });
}

} // namespace

QList<PlaybookTweak> tweaks(const PlaybookEngine &engine)
{
    QList<PlaybookTweak> plan;
    for (const PlaybookTweak &tweak : engine.tweaks()) {
        if (completelyReversible(tweak))
            plan.append(tweak);
    }
    plan.append(extraKinds());
    return plan;
}

} // namespace SnapshotCrashPlan
