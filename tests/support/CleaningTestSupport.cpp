#include "CleaningTestSupport.h"

#include "features/cleaning/CleanLocations.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimMachine.h"
#include "tests/support/ProgramDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CleaningTestSupport {

QString firstLocation(const QString &item)
{
    const QList<CleanLocation> locations = cleanLocationsFor(item);
    return locations.isEmpty() ? QString() : locations.first().path;
}

QString fileIn(const QString &item, const QString &name)
{
    return firstLocation(item) + QLatin1Char('/') + name;
}

void ageMachine(qint64 days)
{
    auto &clock = ProgramDriver::machine().simClock();
    const quint64 tick = clock.tickCount();
    clock.setManual(QDateTime::currentDateTimeUtc().addDays(days).toMSecsSinceEpoch(), tick);
}

bool writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes);
}

void addFileFault(const QString &op, const QString &target, long error, const QString &gate)
{
    platform::sim::Fault fault;
    fault.facility = QStringLiteral("file");
    fault.op = op;
    fault.target = target;
    fault.error = error;
    fault.gate = gate;
    ProgramDriver::machine().faults().add(fault);
}

} // namespace CleaningTestSupport
