#include "features/optimization/TweakStatusProbe.h"

#include "playbook/PlaybookEngine.h"

int probeTweakStatus(const PlaybookEngine &engine, const PlaybookTweak &tweak)
{
    QList<int> states;
    for (const PlaybookAction &action : tweak.actions) {
        int state = TweakStatus::Unknown;
        try {
            state = engine.probeAction(action);
        } catch (...) {
            // A status command or task query that cannot run leaves the action unreadable.
        }
        states.append(state);
    }
    return combineTweakStatus(states);
}

QHash<QString, QString> probeTweakStatuses(const PlaybookEngine &engine, const QList<PlaybookTweak> &tweaks)
{
    QHash<QString, QString> statuses;
    for (const PlaybookTweak &tweak : tweaks)
        statuses.insert(tweak.id, tweakStatusName(probeTweakStatus(engine, tweak)));
    return statuses;
}
