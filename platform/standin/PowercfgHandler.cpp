// powercfg.exe: the power schemes of the machine's power management: /list, /duplicatescheme,
// /changename, /delete, /setactive and /setacvalueindex and /setdcvalueindex, with the aliases of
// the schemes, subgroups and settings the program uses. Messages are those of an English Windows.

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/sim/SimMachine.h"

#include <QHash>
#include <QUuid>

namespace standin {

namespace {

QUuid guidOf(const QString &text)
{
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("SCHEME_BALANCED"), QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e")},
        {QStringLiteral("SCHEME_MIN"), QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c")},
        {QStringLiteral("SCHEME_MAX"), QStringLiteral("a1841308-3334-4df9-a47b-6c7e2f1fbbc4")},
        {QStringLiteral("SUB_PROCESSOR"), QStringLiteral("54533251-82be-4824-96c1-47b60b740d00")},
        {QStringLiteral("SUB_PCIEXPRESS"), QStringLiteral("501a4d13-42af-4429-9fd1-a8218c268e20")},
        {QStringLiteral("PROCTHROTTLEMIN"), QStringLiteral("893dee8e-2bef-41e0-89c6-b55d0929964c")},
        {QStringLiteral("PROCTHROTTLEMAX"), QStringLiteral("bc5038f7-23e0-4960-96da-33abaf5935ec")},
        {QStringLiteral("PROCTHROTTLEMIN1"), QStringLiteral("893dee8e-2bef-41e0-89c6-b55d0929964d")},
        {QStringLiteral("PROCTHROTTLEMAX1"), QStringLiteral("bc5038f7-23e0-4960-96da-33abaf5935ed")},
        {QStringLiteral("CPMINCORES"), QStringLiteral("0cc5b647-c1df-4637-891a-dec35c318583")},
        {QStringLiteral("CPMINCORES1"), QStringLiteral("0cc5b647-c1df-4637-891a-dec35c318584")},
        {QStringLiteral("SYSCOOLPOL"), QStringLiteral("94d3a615-a899-4ac5-ae2b-e4d8f634367f")},
        {QStringLiteral("ASPM"), QStringLiteral("ee12f906-d277-404b-b6da-e5fa1a576df5")},
    };
    const QString alias = aliases.value(text.toUpper());
    return QUuid::fromString(alias.isEmpty() ? text : alias);
}

void invalidParameters(Reply &reply)
{
    fail(reply, 1, QStringLiteral("Invalid Parameters -- try \"/?\" for help\r\n"));
}

void missing(Reply &reply)
{
    fail(reply, 1, QStringLiteral("The power scheme, subgroup or setting specified does not exist.\r\n"));
}

QString schemeLine(const platform::sim::SimPower::SchemeInfo &scheme, bool active)
{
    return QStringLiteral("Power Scheme GUID: %1  (%2)%3\r\n")
        .arg(scheme.guid.toString(QUuid::WithoutBraces), scheme.name, active ? QStringLiteral(" *") : QString());
}

} // namespace

void runPowercfg(const QStringList &arguments, platform::sim::SimMachine &machine, Reply &reply)
{
    platform::sim::SimPower &power = machine.simPower();
    const QString command = arguments.value(0).toLower().replace(QLatin1Char('-'), QLatin1Char('/'));
    const QStringList rest = arguments.mid(1);
    QUuid active;
    power.getActiveScheme(&active);

    if (command == QLatin1String("/list") || command == QLatin1String("/l")) {
        QString text = QStringLiteral("\r\nExisting Power Schemes (* Active)\r\n-----------------------------------\r\n");
        for (const auto &scheme : power.schemeList())
            text += schemeLine(scheme, scheme.guid == active);
        writeOutput(reply, text);
        return;
    }
    if (command == QLatin1String("/duplicatescheme") && (rest.size() == 1 || rest.size() == 2)) {
        const QUuid from = guidOf(rest[0]);
        const QUuid to = rest.size() == 2 ? guidOf(rest[1]) : QUuid::createUuid();
        if (from.isNull() || to.isNull())
            return invalidParameters(reply);
        if (!power.duplicateScheme(from, to))
            return missing(reply);
        for (const auto &scheme : power.schemeList()) {
            if (scheme.guid == to)
                writeOutput(reply, schemeLine(scheme, false));
        }
        return;
    }
    if (command == QLatin1String("/changename") && (rest.size() == 2 || rest.size() == 3)) {
        const QUuid scheme = guidOf(rest[0]);
        QString description = rest.value(2);
        if (rest.size() == 2) {
            for (const auto &s : power.schemeList()) {
                if (s.guid == scheme)
                    description = s.description;
            }
        }
        if (scheme.isNull() || !power.renameScheme(scheme, rest[1], description))
            return missing(reply);
        return;
    }
    if ((command == QLatin1String("/delete") || command == QLatin1String("/d")) && rest.size() == 1) {
        if (!power.deleteScheme(guidOf(rest[0])))
            return missing(reply);
        return;
    }
    if ((command == QLatin1String("/setactive") || command == QLatin1String("/s")) && rest.size() == 1) {
        const QUuid scheme = guidOf(rest[0]);
        if (scheme.isNull())
            return invalidParameters(reply);
        if (power.setActiveScheme(scheme) != 0)
            return missing(reply);
        return;
    }
    const bool ac = command == QLatin1String("/setacvalueindex");
    if ((ac || command == QLatin1String("/setdcvalueindex")) && rest.size() == 4) {
        const QUuid scheme = guidOf(rest[0]);
        const QUuid subgroup = guidOf(rest[1]);
        const QUuid setting = guidOf(rest[2]);
        bool number = false;
        const quint32 value = rest[3].toUInt(&number, 0);
        if (scheme.isNull() || subgroup.isNull() || setting.isNull() || !number)
            return invalidParameters(reply);
        const quint32 result = ac ? power.writeAcValueIndex(scheme, subgroup, setting, value)
                                  : power.writeDcValueIndex(scheme, subgroup, setting, value);
        if (result != 0)
            return missing(reply);
        return;
    }
    invalidParameters(reply);
}

bool powercfgHandler(const Invocation &invocation, Reply &reply)
{
    runPowercfg(invocation.arguments, *invocation.machine, reply);
    return true;
}

} // namespace standin
