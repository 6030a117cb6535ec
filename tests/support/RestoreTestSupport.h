#pragma once

#include "platform/Registry.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Backend;
class TestMachine;

// Helpers of the restore point and undo tests.
namespace RestoreTestSupport {

// The keys the test catalogue changes, below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
inline const QString kUserKey = QStringLiteral("Software\\Pacefire Restore Test");
inline const QString kMachineKey = QStringLiteral("SOFTWARE\\Pacefire Restore Test");
inline const QString kSystemRestoreKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore");
inline const QString kFrequencyValue = QStringLiteral("SystemRestorePointCreationFrequency");

// Writes a small catalogue into folder: "qol.user-values" (two DWORD values a, b under
// kUserKey: a restore file is protection enough), "performance.machine-value" (value m under
// kMachineKey: it needs a Windows restore point) and "performance.machine-pair" (values p, q
// under kMachineKey). Each sets its values to 1; the machine holds 0 in each before.
bool writeCatalogue(TestMachine &machine, const QString &folder);
// Points the backend's engine at folder and loads it.
void loadCatalogue(Backend &backend, const QString &folder);

// A fresh machine with the test catalogue, and a backend that has loaded it, with English texts
// and the audit log on.
struct Fixture
{
    std::unique_ptr<TestMachine> machine;
    std::unique_ptr<QTemporaryDir> catalogue;
    std::unique_ptr<Backend> backend;

    // prepare, when given, adds to the machine or the catalogue before the backend exists. False
    // when something could not be made.
    bool setUp(const std::function<bool(Fixture &)> &prepare = {});
    void tearDown();
};

// A DWORD value of the test keys: its number, or -1 when it is missing.
qint64 dword(platform::RegHive hive, const QString &key, const QString &name);
long setDword(platform::RegHive hive, const QString &key, const QString &name, quint32 value);

// Whether an audit line of this category (and, when not empty, this exact message) exists.
bool auditHas(const QString &category, const QString &message = QString());

} // namespace RestoreTestSupport
