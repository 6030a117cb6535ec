#include "tests/support/RestoreTestSupport.h"

#include "features/core/Backend.h"
#include "platform/Machine.h"
#include "platform/Win32Error.h"
#include "tests/support/BackendTestAccess.h"
#include "tests/support/PlaybookTestSupport.h"
#include "tests/support/TestMachine.h"
#include "playbook/PlaybookEngine.h"

namespace RestoreTestSupport {

bool writeCatalogue(TestMachine &machine, const QString &folder)
{
    machine.setElevated(true);
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
        if (setDword(platform::RegHive::CurrentUser, kUserKey, name, 0) != platform::win32::Success)
            return false;
    }
    for (const QString &name : {QStringLiteral("m"), QStringLiteral("p"), QStringLiteral("q")}) {
        if (setDword(platform::RegHive::LocalMachine, kMachineKey, name, 0) != platform::win32::Success)
            return false;
    }
    machine.setElevated(false);
    const auto value = [](const char *hive, const QString &key, const char *name) {
        return QByteArray("  - !registryValue: {path: '") + hive + "\\" + key.toUtf8() + "', value: '" + name + "', data: '1'}\n";
    };
    return PlaybookTestSupport::writeFile(folder, QStringLiteral("qol/user-values.yml"),
                                          "title: User values\nactions:\n" + value("HKCU", kUserKey, "a") + value("HKCU", kUserKey, "b"))
        && PlaybookTestSupport::writeFile(folder, QStringLiteral("performance/machine-value.yml"),
                                          "title: Machine value\nactions:\n" + value("HKLM", kMachineKey, "m"))
        && PlaybookTestSupport::writeFile(folder, QStringLiteral("performance/machine-pair.yml"),
                                          "title: Machine pair\nactions:\n" + value("HKLM", kMachineKey, "p")
                                              + value("HKLM", kMachineKey, "q"));
}

void loadCatalogue(Backend &backend, const QString &folder)
{
    backend.engine().setCatalogueFolderForTesting(folder);
    backend.reloadPlaybook();
}

bool Fixture::setUp(const std::function<bool(Fixture &)> &prepare)
{
    machine = std::make_unique<TestMachine>();
    catalogue = std::make_unique<QTemporaryDir>();
    if (!machine->isValid() || !catalogue->isValid() || !writeCatalogue(*machine, catalogue->path()))
        return false;
    if (prepare && !prepare(*this))
        return false;
    backend = std::make_unique<Backend>();
    BackendTestAccess::setLanguage(*backend, QStringLiteral("en"));
    backend->setSetting(QStringLiteral("auditLog"), true);
    loadCatalogue(*backend, catalogue->path());
    return backend->playbookLoaded();
}

void Fixture::tearDown()
{
    backend.reset();
    catalogue.reset();
    machine.reset();
}

qint64 dword(platform::RegHive hive, const QString &key, const QString &name)
{
    platform::RegValue value;
    if (platform::registry().queryValue(hive, key, name, &value) != platform::win32::Success)
        return -1;
    return value.toDword();
}

long setDword(platform::RegHive hive, const QString &key, const QString &name, quint32 value)
{
    platform::registry().createKey(hive, key, platform::RegAccess::Write);
    return platform::registry().setValue(hive, key, name, platform::RegValue::fromDword(value));
}

bool auditHas(const QString &category, const QString &message)
{
    // The log cuts each field to its first 300 characters: a message that names a file of the
    // simulated machine grows with the temporary folder's path and may be cut there.
    constexpr qsizetype kAuditFieldLimit = 300;
    const QString needle = QStringLiteral(" | %1 | %2").arg(category, message.left(kAuditFieldLimit));
    const QStringList lines = BackendTestAccess::auditLogLines();
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
        return message.isEmpty() ? line.contains(QStringLiteral(" | %1 | ").arg(category)) : line.endsWith(needle);
    });
}

} // namespace RestoreTestSupport
