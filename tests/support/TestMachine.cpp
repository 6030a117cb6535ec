#include "tests/support/TestMachine.h"

#include "platform/WinPath.h"
#include "platform/MachineSetup.h"
#include "tests/support/RefusingVendor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace {

// The test's own temporary folder, read before the first machine points TMPDIR into itself: a
// machine made after an earlier one is gone must not look for a folder in the one that was
// removed (an empty temporary path would put it at the root of the file system).
QString testTempPath()
{
    static const QString path = QDir::tempPath();
    return path;
}

} // namespace

TestMachine::TestMachine(const platform::sim::SimMachine::Options &options, Reach reach, const QString &parentFolder)
    : m_dir((parentFolder.isEmpty() ? testTempPath() : parentFolder) + QStringLiteral("/pacefire-machine-XXXXXX"))
    , m_root(m_dir.path())
{
    useRefusingVendorOrigin();
    if (!m_dir.isValid())
        return;
    if (reach == Reach::ThroughLink) {
        // <dir>/home is a link to <dir>/real; the machine's own folders are no links.
        if (!QDir(m_dir.path()).mkdir(QStringLiteral("real"))
            || !QFile::link(QStringLiteral("real"), m_dir.filePath(QStringLiteral("home")))) {
            qWarning("TestMachine: cannot make the link to the machine's folder");
            return;
        }
        m_root = m_dir.filePath(QStringLiteral("home/machine"));
    }
    QString error;
    m_machine = platform::sim::SimMachine::open(m_root, standinPath(), options, &error);
    if (!m_machine) {
        qWarning("TestMachine: %s", qPrintable(error));
        return;
    }
    platform::useMachine(m_machine);
}

TestMachine::~TestMachine()
{
    if (m_machine)
        m_machine->restoreProcessEnvironment();
}

void TestMachine::setMachineValue(const QString &section, const QString &key, const QJsonValue &value)
{
    m_machine->updateMachineFile([&](QJsonObject &m) {
        QJsonObject object = m.value(section).toObject();
        object.insert(key, value);
        m.insert(section, object);
        return true;
    });
}

void TestMachine::setSessionElevated(bool elevated)
{
    setMachineValue(QStringLiteral("session"), QStringLiteral("elevated"), elevated);
    m_machine->simSystem().setElevationOverride(-1);
}

QString TestMachine::local(const QString &windowsPath) const
{
    return platform::WinPath::toLocal(windowsPath);
}

QString TestMachine::standinPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub");
}
