#include "features/booster/ProcessTimeout.h"

#include <QProcess>
#include <QTimer>

#include <utility>

void killProcessAfter(QProcess *process, int ms, std::function<void()> killed)
{
    auto *timeout = new QTimer(process);
    timeout->setSingleShot(true);
    timeout->setTimerType(Qt::CoarseTimer);
    QObject::connect(timeout, &QTimer::timeout, process, [process, killed = std::move(killed)] {
        if (process->state() == QProcess::NotRunning)
            return;
        if (killed)
            killed();
        process->kill();
    });
    timeout->start(ms);
}
