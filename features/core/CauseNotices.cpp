#include "features/core/CauseNotices.h"

#include <utility>

void CauseNotices::beginAction()
{
    m_told.clear();
    m_held.clear();
    // A seal made before the action does not end what the action tells.
    ++m_mark;
    m_unsealed = false;
    m_sealPending = false;
}

bool CauseNotices::claim(const QString &cause)
{
    m_held.removeIf([&](const Held &held) { return held.cause == cause; });
    if (m_told.contains(cause))
        return false;
    m_told.insert(cause);
    m_unsealed = true;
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
    m_unsealed = true;
    return Verdict::Tell;
}

QList<StateFileProblem> CauseNotices::takeHeld()
{
    QList<StateFileProblem> told;
    for (const Held &held : std::exchange(m_held, {})) {
        if (m_told.contains(held.cause))
            continue;
        m_told.insert(held.cause);
        m_unsealed = true;
        told.append(held.problem);
    }
    return told;
}

quint64 CauseNotices::seal()
{
    m_unsealed = false;
    m_sealPending = true;
    return ++m_mark;
}

void CauseNotices::settled(quint64 mark)
{
    if (mark != m_mark)
        return;
    m_sealPending = false;
    if (!m_unsealed)
        m_told.clear();
}
