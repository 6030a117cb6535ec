#include "tests/support/TestMachine.h"

#include "platform/WinPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>

namespace {

// The test process's own temporary folder, from before any machine pointed TMPDIR into itself: a
// machine made while another exists must not lie inside the other's folder, which goes with it.
QString processTempPath()
{
    static const QString path = QDir::tempPath();
    return path;
}

} // namespace

TestMachine::TestMachine(const platform::sim::SimMachine::Options &options)
    : m_dir(processTempPath() + QStringLiteral("/machine-XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    QString error;
    m_machine = platform::sim::SimMachine::open(m_dir.path(), standinPath(), options, &error);
    if (!m_machine) {
        qWarning("TestMachine: %s", qPrintable(error));
        return;
    }
    platform::Machine::install(m_machine);
    m_machine->applyProcessEnvironment();
}

TestMachine::~TestMachine() = default;

void TestMachine::setMachineValue(const QString &section, const QString &key, const QJsonValue &value)
{
    m_machine->updateMachineFile([&](QJsonObject &m) {
        QJsonObject object = m.value(section).toObject();
        object.insert(key, value);
        m.insert(section, object);
        return true;
    });
}

QString TestMachine::local(const QString &windowsPath) const
{
    return platform::WinPath::toLocal(windowsPath);
}

QString TestMachine::standinPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub");
}
