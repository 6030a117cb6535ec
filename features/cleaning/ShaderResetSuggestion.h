#pragma once

#include <QString>

// Whether to suggest cleaning the shader caches: after the graphics driver changed, the caches
// the old driver built are of no further use. The acknowledged fingerprint (`seen`) is what the
// settings keep under "cleaning/gpuDriverSeen"; the owner stores it whenever seenChanged() says
// so. GUI thread only.
class ShaderResetSuggestion
{
public:
    explicit ShaderResetSuggestion(const QString &seen = QString());

    // A size scan completed (not cancelled) with this fingerprint. True when `suggested` changed.
    bool scanCompleted(const QString &fingerprint);
    // The user declined, or a shader item was cleaned: the current driver counts as seen. True
    // when `suggested` changed.
    bool dismiss();

    bool suggested() const { return m_suggested; }
    QString seen() const { return m_seen; }
    QString current() const { return m_current; }
    // Whether `seen` changed since the last call.
    bool takeSeenChanged();

private:
    QString m_seen;
    QString m_current;
    bool m_suggested = false;
    bool m_seenChanged = false;
};
