#include "tests/support/FakeNvmlLibrary.h"

#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FakeNvmlLibrary::FakeNvmlLibrary(const char *path)
    : m_library(QString::fromLocal8Bit(path))
{
    if (!m_library.load())
        qFatal("FakeNvmlLibrary: %s", qPrintable(m_library.errorString()));
    m_configure = reinterpret_cast<Configure>(m_library.resolve("fakeNvmlConfigure"));
    m_configureDevice = reinterpret_cast<ConfigureDevice>(m_library.resolve("fakeNvmlConfigureDevice"));
    m_calls = reinterpret_cast<Calls>(m_library.resolve("fakeNvmlCalls"));
}

void FakeNvmlLibrary::configure(const QList<unsigned int> &temperatures, int initResult, int countResult)
{
    m_configure(initResult, countResult, temperatures.constData(), int(temperatures.size()));
}

void FakeNvmlLibrary::configureDevice(int index, int utilization, qint64 clockReasons, const QList<quint32> &pids, int processCount)
{
    QList<unsigned int> ids(pids.cbegin(), pids.cend());
    const int count = processCount < 0 ? int(ids.size()) : processCount;
    for (int i = int(ids.size()); i < count; ++i)
        ids.append(unsigned(100000 + i));
    m_configureDevice(index, utilization, clockReasons, ids.constData(), count);
}

int FakeNvmlLibrary::calls(const char *name) const
{
    return m_calls(name);
}

bool FakeNvmlLibrary::place(TestMachine &machine, const QString &windowsPath, const char *library)
{
    const QString local = machine.local(windowsPath);
    QDir().mkpath(QFileInfo(local).path());
    return QFile::link(QFileInfo(QString::fromLocal8Bit(library)).absoluteFilePath(), local);
}
