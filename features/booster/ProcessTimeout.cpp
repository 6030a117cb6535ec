#include "features/booster/ProcessTimeout.h"

#include <QProcess>
#include <QTimer>

void killProcessAfter(QProcess *process, int ms)
{
    auto *timeout = new QTimer(process);
    timeout->setSingleShot(true);
    timeout->setTimerType(Qt::CoarseTimer);
    QObject::connect(timeout, &QTimer::timeout, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
    timeout->start(ms);
}
