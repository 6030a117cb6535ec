#include "features/core/BusyRegistry.h"

#include <algorithm>

void BusyRegistry::add(const QString &name, BusyGates gates, ActiveCheck active)
{
    Entry entry{name, gates, std::move(active)};
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.name == name; });
    if (it != m_entries.end())
        *it = std::move(entry);
    else
        m_entries.append(std::move(entry));
}

bool BusyRegistry::busy(BusyGate gate) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [gate](const Entry &e) { return e.gates.testFlag(gate) && e.active && e.active(); });
}

bool BusyRegistry::active(const QString &name) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const Entry &e) { return e.name == name && e.active && e.active(); });
}

QStringList BusyRegistry::activeWork(BusyGate gate) const
{
    QStringList names;
    for (const Entry &e : m_entries) {
        if (e.gates.testFlag(gate) && e.active && e.active())
            names.append(e.name);
    }
    return names;
}

QStringList BusyRegistry::names() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names.append(e.name);
    return names;
}
