#pragma once

#include <QString>

// The tweak engine: the catalogue of tweak documents and the store of snapshots of everything
// a tweak changed.
class PlaybookEngine
{
public:
    QString snapshotsPath() const { return m_snapshotsPath; }
    void setSnapshotsPath(const QString &path) { m_snapshotsPath = path; }
    // Loads the snapshot store from snapshotsPath(); a missing or unreadable file gives an
    // empty store.
    void loadSnapshots();

private:
    QString m_snapshotsPath;
};
