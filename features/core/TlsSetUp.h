#pragma once

#include <functional>

class QObject;

// The TLS library and Qt's default TLS configuration, set up once per process on a thread of its
// own: loading and initialising them takes tens of milliseconds, which the first HTTPS request
// would otherwise spend on the GUI thread. The set-up is finished, or never begun, before the
// application object goes: nothing of it runs once Qt starts to take the application down.
class TlsSetUp
{
public:
    // Begins the set-up unless it has begun; does nothing without an application object. GUI
    // thread only.
    static void start();
    // Runs work on the GUI thread once the set-up has finished: at once when it has or was never
    // begun, later (and not at all if context is destroyed first) while it runs.
    static void whenDone(QObject *context, std::function<void()> work);
    // The set-up has finished, or was never begun.
    static bool done();
};
