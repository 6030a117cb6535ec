#include "features/core/CauseNotices.h"

#include <utility>

void CauseNotices::beginAction()
{
    m_told.clear();
    m_held.clear();
}

bool CauseNotices::claim(const QString &cause)
{
    m_held.removeIf([&](const Held &held) { return held.cause == cause; });
    if (m_told.contains(cause))
        return false;
    m_told.insert(cause);
    return true;
}

CauseNotices::Verdict CauseNotices::report(const QString &cause, const StateFileProblem &problem, bool actionRunning)
{
    if (m_told.contains(cause))
        return Verdict::Drop;
    if (actionRunning) {
        m_held.append({cause, problem});
        return Verdict::Hold;
    }
    m_told.insert(cause);
    return Verdict::Tell;
}

QList<StateFileProblem> CauseNotices::takeHeld()
{
    QList<StateFileProblem> told;
    for (const Held &held : std::exchange(m_held, {})) {
        if (m_told.contains(held.cause))
            continue;
        m_told.insert(held.cause);
        told.append(held.problem);
    }
    return told;
}
