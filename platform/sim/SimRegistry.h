#pragma once

#include "platform/Registry.h"
#include "platform/sim/SimStateFile.h"

#include <QMap>
#include <QMutex>

#include <functional>
#include <memory>

namespace platform::sim {

class SimFaults;
class SimSystemInfo;

// The registry of the simulated machine, kept in "registry.json" of its folder. HKEY_CURRENT_USER
// is the user's key below HKEY_USERS and HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes, so a change
// made through one name shows through the other, as on Windows. While the file cannot be read,
// every call fails with ERROR_REGISTRY_CORRUPT (see SimStateFile).
class SimRegistry final : public Registry
{
public:
    SimRegistry(const QString &path, SimSystemInfo &system, SimFaults &faults);
    ~SimRegistry() override;

    long openKey(RegHive hive, const QString &subKey, quint32 access, RegView view) override;
    long createKey(RegHive hive, const QString &subKey, quint32 access, RegView view, bool *created) override;
    long queryValue(RegHive hive, const QString &subKey, const QString &name, RegValue *value, RegView view) override;
    long setValue(RegHive hive, const QString &subKey, const QString &name, const RegValue &value, RegView view) override;
    long deleteValue(RegHive hive, const QString &subKey, const QString &name, RegView view) override;
    long deleteKey(RegHive hive, const QString &subKey, RegView view) override;
    long deleteTree(RegHive hive, const QString &subKey, RegView view) override;
    long enumSubKeys(RegHive hive, const QString &subKey, QStringList *names, RegView view) override;
    long enumValues(RegHive hive, const QString &subKey, QList<RegValueEntry> *values, RegView view) override;

    // The whole registry as stored, for tests that compare a machine before and after.
    QByteArray serialised();

    // Between these two calls the changes of this process are kept in memory under one held
    // lock and written once at the end: for setting up a new machine, never for the program's
    // own changes, each of which must be on disk when the call returns.
    void beginBatch();
    bool endBatch();

    struct Node;

private:
    struct Location
    {
        QString root; // "HKLM", "HKU" or "HKCC"
        QStringList path;
        QString faultTarget;
        bool needsElevation = false;
    };
    Location locate(RegHive hive, const QString &subKey, RegView view);
    long fault(const char *op, const Location &where, const QString &valueName = QString());
    // Reads the file again when it changed; RegistryCorrupt while it cannot be read.
    long refreshLocked();
    long mutate(const Location &where, const std::function<long(Node *root, bool *changed)> &change);
    Node *root(const QString &name);
    bool writeLocked();
    QByteArray contentLocked() const;

    QString m_path;
    SimSystemInfo &m_system;
    SimFaults &m_faults;
    QMutex m_mutex;
    StateFile m_keeper;
    bool m_damaged = false;
    SimStateFile::Stamp m_stamp;
    QMap<QString, std::shared_ptr<Node>> m_roots;
    std::unique_ptr<SimStateFile::Lock> m_batchLock;
    bool m_batchDirty = false;
};

} // namespace platform::sim
