#pragma once

#include <QLibrary>
#include <QList>
#include <QString>

class TestMachine;

// The stand-in NVIDIA library (tests/support/FakeNvml.cpp) as a test drives it: loaded here as
// well, so that it stays in memory with its settings and counters while the program loads and
// frees it from the simulated machine.
class FakeNvmlLibrary
{
public:
    // path: one of the built variants (the test's compile definitions name them).
    explicit FakeNvmlLibrary(const char *path);

    // The result of the initialisation and of the device count, and one device per temperature;
    // their utilisation and clock reasons fail until configureDevice sets them.
    void configure(const QList<unsigned int> &temperatures, int initResult = 0, int countResult = 0);
    // A device's utilisation and clock-event reasons (below 0: the call fails) and the graphics
    // processes it lists (processCount beyond pids gives made-up ids).
    void configureDevice(int index, int utilization, qint64 clockReasons, const QList<quint32> &pids = {}, int processCount = -1);
    // Calls since the last configure: "init", "shutdown", "handle" or "temperature".
    int calls(const char *name) const;

    // Puts the library file on the machine under a Windows path; false when it cannot.
    static bool place(TestMachine &machine, const QString &windowsPath, const char *library);

private:
    using Configure = void (*)(int, int, const unsigned int *, int);
    using ConfigureDevice = void (*)(int, int, long long, const unsigned int *, int);
    using Calls = int (*)(const char *);
    QLibrary m_library;
    Configure m_configure = nullptr;
    ConfigureDevice m_configureDevice = nullptr;
    Calls m_calls = nullptr;
};
