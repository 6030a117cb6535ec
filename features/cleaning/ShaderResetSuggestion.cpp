#include "features/cleaning/ShaderResetSuggestion.h"

ShaderResetSuggestion::ShaderResetSuggestion(const QString &seen)
    : m_seen(seen)
{
}

bool ShaderResetSuggestion::scanCompleted(const QString &fingerprint)
{
    if (fingerprint.isEmpty())
        return false;
    if (m_seen.isEmpty()) {
        // The driver found first is taken as the one the caches were built with.
        m_seen = fingerprint;
        m_seenChanged = true;
        return false;
    }
    m_current = fingerprint;
    const bool suggest = fingerprint != m_seen;
    if (suggest == m_suggested)
        return false;
    m_suggested = suggest;
    return true;
}

bool ShaderResetSuggestion::dismiss()
{
    if (!m_current.isEmpty() && m_current != m_seen) {
        m_seen = m_current;
        m_seenChanged = true;
    }
    if (!m_suggested)
        return false;
    m_suggested = false;
    return true;
}

bool ShaderResetSuggestion::takeSeenChanged()
{
    const bool changed = m_seenChanged;
    m_seenChanged = false;
    return changed;
}
