// winsat.exe formal -xml <report>: the machine's assessment (its outcome and scores), run only
// elevated and on mains power. Exit codes are the tool's own: 0 success, 1 failure, 3 cancelled
// (on battery), 4 a command line it does not take, 5 not an administrator.

#include "Invocation.h"

#include "platform/ConsoleText.h"
#include "platform/PowerManagement.h"
#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace standin {

namespace {

QByteArray reportXml(const QMap<QString, QString> &scores, bool whole)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<WinSAT>\r\n  <SystemEnvironment><IsOfficial>true</IsOfficial></SystemEnvironment>\r\n"
                     "  <WinSPR>\r\n";
    for (auto it = scores.begin(); it != scores.end(); ++it)
        xml += "    <" + it.key().toUtf8() + ">" + it.value().toUtf8() + "</" + it.key().toUtf8() + ">\r\n";
    if (!whole)
        return xml.left(xml.size() - 9);
    return xml + "  </WinSPR>\r\n</WinSAT>\r\n";
}

const char *const kProgress[] = {
    "Windows System Performance Rating Tool\r\n",
    "> Running: Feature Enumeration ''\r\n",
    "> Run Time 00:00:00.00\r\n",
    "> Running: System Assessment 'formal'\r\n",
    "> Assessing CPU Performance '-cpu -encryption -f 10 -xml cpu.xml'\r\n",
    "> Run Time 00:00:07.59\r\n",
    "> Assessing Memory Performance '-mem -up'\r\n",
    "> Run Time 00:00:05.22\r\n",
    "> Assessing Direct3D Performance '-d3d -dx10 -time 10'\r\n",
    "> Run Time 00:00:11.08\r\n",
    "> Assessing Disk Performance '-disk -seq -read -n 0'\r\n",
    "> Run Time 00:00:03.41\r\n",
};

} // namespace

bool winsatHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList &args = invocation.arguments;
    if (args.size() != 3 || args[0].compare(QLatin1String("formal"), Qt::CaseInsensitive) != 0
        || args[1].compare(QLatin1String("-xml"), Qt::CaseInsensitive) != 0) {
        fail(reply, 4, QStringLiteral("> Invalid command line.\r\n"));
        return true;
    }
    if (!isElevated()) {
        fail(reply, 5, QStringLiteral("> The system assessment must be run as an administrator.\r\n"));
        return true;
    }
    platform::SystemPowerStatus power;
    if (invocation.machine->simPower().getSystemPowerStatus(&power) && power.acLineStatus == 0) {
        writeOutput(reply, QStringLiteral("> The assessment was cancelled: the system runs on battery power.\r\n"));
        reply.exitCode = 3;
        return true;
    }

    platform::sim::SimAssessment &assessment = invocation.machine->assessment();
    const auto outcome = assessment.outcome();
    QString progress;
    for (const char *line : kProgress)
        progress += QLatin1String(line);
    if (outcome == platform::sim::SimAssessment::Outcome::Hangs) {
        const QByteArray text = platform::ConsoleText::toOem(progress);
        fwrite(text.constData(), 1, size_t(text.size()), stdout);
        fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    writeOutput(reply, progress);
    if (outcome == platform::sim::SimAssessment::Outcome::Fails) {
        fail(reply, assessment.exitCode(), QStringLiteral("> The assessment failed.\r\n"));
        return true;
    }
    if (outcome != platform::sim::SimAssessment::Outcome::NoReport) {
        QFile report(platform::WinPath::toLocal(args[2]));
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(reply, 1, QStringLiteral("> The report could not be written.\r\n"));
            return true;
        }
        report.write(reportXml(assessment.scores(), outcome != platform::sim::SimAssessment::Outcome::Malformed));
        report.flush();
        if (outcome == platform::sim::SimAssessment::Outcome::StaleReport)
            report.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime);
        report.close();
    }
    writeOutput(reply, QStringLiteral("> Total Run Time 00:00:27.30\r\n"));
    return true;
}

} // namespace standin
