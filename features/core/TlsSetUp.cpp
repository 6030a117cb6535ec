#include "features/core/TlsSetUp.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

#include <atomic>
#include <thread>
#include <utility>

namespace {

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> work;
};

// Never destroyed: the application object's post routine uses it, whatever the order in which
// statics go.
struct State
{
    // Held by the set-up while it runs and by the post routine that ends it: once the
    // application object has begun to go, the set-up has either finished or will never begin.
    QMutex mutex;
    bool closing = false;
    bool begun = false;
    std::atomic<bool> finished {false};
    // Joined, not only waited for: the thread's own end (its thread-local clean-up) is over too.
    std::thread *thread = nullptr;
    QList<Waiting> waiting;
};

State &state()
{
    static State *const s = new State;
    return *s;
}

void runWaiting()
{
    const QList<Waiting> waiting = std::exchange(state().waiting, {});
    for (const Waiting &entry : waiting) {
        if (entry.context)
            entry.work();
    }
}

// Qt's TLS plugin and its loader are application statics: reached once the application object
// has gone, Qt makes them again without one. The post routine runs first in the application
// object's destructor, while it is whole.
void endSetUp()
{
    State &s = state();
    {
        const QMutexLocker lock(&s.mutex);
        s.closing = true;
    }
    if (s.thread) {
        s.thread->join();
        delete s.thread;
        s.thread = nullptr;
    }
    s.waiting.clear();
    s.finished = true;
}

void setUp()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    if (s.closing)
        return;
    // Loads the TLS backend and its library; then the default configuration, whose ciphers and
    // curves every request's configuration copies.
    QSslSocket::supportsSsl();
    QSslConfiguration::defaultConfiguration();
    s.finished = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), runWaiting, Qt::QueuedConnection);
}

} // namespace

void TlsSetUp::start()
{
    State &s = state();
    if (s.begun || !QCoreApplication::instance())
        return;
    s.begun = true;
    qAddPostRoutine(endSetUp);
    s.thread = new std::thread(setUp);
}

void TlsSetUp::whenDone(QObject *context, std::function<void()> work)
{
    if (done()) {
        work();
        return;
    }
    state().waiting.append({context, std::move(work)});
}

bool TlsSetUp::done()
{
    const State &s = state();
    return !s.begun || s.finished;
}
