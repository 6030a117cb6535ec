// fsutil.exe: behavior query|set for disablelastaccess and disable8dot3, the NTFS switches Windows
// keeps under Control\FileSystem (NtfsDisableLastAccessUpdate carries the "user managed" mark in
// its high bit: 0x80000000 plus the number written).

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/Registry.h"

namespace standin {

namespace {

const QString kFileSystem = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\FileSystem");

struct Behavior
{
    const char *name;
    const char *value;
    quint32 mark;
    // How query shows the number and its description.
    const char *queryFormat;
    // What set prints for each number written (empty: what query prints), and how query describes
    // each number.
    QStringList setTexts;
    QStringList queryTexts;
};

const QList<Behavior> &behaviors()
{
    static const QList<Behavior> list{
        {"disablelastaccess",
         "NtfsDisableLastAccessUpdate",
         0x80000000u,
         "DisableLastAccess = %1  (%2)\r\n",
         {},
         {QStringLiteral("User Managed, Enabled"), QStringLiteral("User Managed, Disabled"), QStringLiteral("System Managed, Enabled"),
          QStringLiteral("System Managed, Disabled")}},
        {"disable8dot3",
         "NtfsDisable8dot3NameCreation",
         0,
         "The registry state is: %1 (%2).\r\n",
         {QStringLiteral("Successfully enabled 8dot3name generation on all volumes"),
          QStringLiteral("Successfully disabled 8dot3name generation on all volumes"),
          QStringLiteral("Successfully set 8dot3name behavior."), QStringLiteral("Successfully set 8dot3name behavior.")},
         {QStringLiteral("Enable 8dot3 name creation on all volumes"), QStringLiteral("Disable 8dot3 name creation on all volumes"),
          QStringLiteral("Per volume setting - the default"),
          QStringLiteral("Disable 8dot3 name creation on all volumes except the system volume")}},
    };
    return list;
}

QString queryLine(const Behavior &behavior, quint32 number)
{
    return QString::fromLatin1(behavior.queryFormat).arg(number).arg(behavior.queryTexts.value(int(number)));
}

} // namespace

bool fsutilHandler(const Invocation &invocation, Reply &reply)
{
    const QStringList &args = invocation.arguments;
    if (args.size() < 3 || args[0].compare(QLatin1String("behavior"), Qt::CaseInsensitive) != 0)
        return false;
    const QString verb = args[1].toLower();
    const Behavior *behavior = nullptr;
    for (const Behavior &b : behaviors()) {
        if (args[2].compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            behavior = &b;
    }
    bool numberOk = false;
    const quint32 number = args.size() == 4 ? args[3].toUInt(&numberOk) : 0;
    const bool query = verb == QLatin1String("query") && args.size() == 3;
    const bool set = verb == QLatin1String("set") && numberOk && number <= 3;
    if (!behavior || (!query && !set))
        return false;

    if (!isElevated()) {
        fail(reply, 1, QStringLiteral("The FSUTIL utility requires that you have administrative privileges.\r\n"));
        return true;
    }
    platform::Registry &registry = platform::registry();
    const auto hklm = platform::RegHive::LocalMachine;
    const QString valueName = QLatin1String(behavior->value);
    if (query) {
        platform::RegValue value;
        if (registry.queryValue(hklm, kFileSystem, valueName, &value) != 0) {
            fail(reply, 1, QStringLiteral("Error:  The system cannot find the file specified.\r\n"));
            return true;
        }
        writeOutput(reply, queryLine(*behavior, value.toDword() & 3));
        return true;
    }
    const long error = registry.setValue(hklm, kFileSystem, valueName, platform::RegValue::fromDword(behavior->mark | number));
    if (error != 0) {
        fail(reply, 1, QStringLiteral("Error:  Access is denied.\r\n"));
        return true;
    }
    writeOutput(reply, behavior->setTexts.isEmpty() ? queryLine(*behavior, number) : behavior->setTexts[int(number)] + QStringLiteral("\r\n"));
    return true;
}

} // namespace standin
