#include "tests/support/TestMachine.h"

#include "platform/WinPath.h"

#include <QCoreApplication>

TestMachine::TestMachine(const platform::sim::SimMachine::Options &options)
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

QString TestMachine::local(const QString &windowsPath) const
{
    return platform::WinPath::toLocal(windowsPath);
}

QString TestMachine::standinPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pacefire-winstub");
}
