// bcdedit.exe: /set, /deletevalue and /timeout on the boot configuration store. Windows keeps the
// store as a registry hive of its own, loaded at HKLM\BCD00000000: one key per object under
// Objects, one key per element under the object's Elements, named by the element's type in
// hexadecimal, with the data in the value "Element" (integers as eight bytes, little-endian).

#include "Invocation.h"

#include "platform/Machine.h"
#include "platform/Registry.h"

#include <QtEndian>

namespace standin {

namespace {

const QString kObjects = QStringLiteral("BCD00000000\\Objects\\");
const QString kBootManager = QStringLiteral("{9dea862c-5cdd-4e70-acc1-f32b344d4795}");
// The boot manager's element that names the operating system it starts by default.
const QString kDefaultObjectElement = QStringLiteral("23000003");

struct Element
{
    const char *name;
    const char *type;
    // The words the element's integer is written with, in the order of their numbers; empty for
    // a plain number.
    QStringList words;
};

const QList<Element> &elements()
{
    static const QList<Element> list{
        {"bootmenupolicy", "250000c2", {QStringLiteral("Legacy"), QStringLiteral("Standard")}},
        {"timeout", "25000004", {}},
    };
    return list;
}

const Element *findElement(const QString &name)
{
    for (const Element &element : elements()) {
        if (name.compare(QLatin1String(element.name), Qt::CaseInsensitive) == 0)
            return &element;
    }
    return nullptr;
}

QString elementKey(const QString &object, const Element &element)
{
    return kObjects + object + QStringLiteral("\\Elements\\") + QLatin1String(element.type);
}

// The object an identifier names: {bootmgr}, {current} and {default} (the system that was
// started, and the one the boot manager starts: the same on this machine), or an object's GUID.
// Empty when the store has no such object.
QString resolveObject(const QString &identifier)
{
    platform::Registry &registry = platform::registry();
    const auto hklm = platform::RegHive::LocalMachine;
    QString object = identifier.toLower();
    if (object == QLatin1String("{bootmgr}")) {
        object = kBootManager;
    } else if (object == QLatin1String("{current}") || object == QLatin1String("{default}")) {
        platform::RegValue value;
        if (registry.queryValue(hklm, kObjects + kBootManager + QStringLiteral("\\Elements\\") + kDefaultObjectElement,
                                QStringLiteral("Element"), &value)
            != 0)
            return QString();
        object = value.toString().toLower();
    }
    return registry.openKey(hklm, kObjects + object, platform::RegAccess::Read) == 0 ? object : QString();
}

// The integer an element's value text gives, or -1 when the text is not one of its words or a
// number.
qint64 elementInteger(const Element &element, const QString &text)
{
    for (qsizetype i = 0; i < element.words.size(); ++i) {
        if (text.compare(element.words[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    if (!element.words.isEmpty())
        return -1;
    bool ok = false;
    const quint32 number = text.toUInt(&ok);
    return ok ? qint64(number) : -1;
}

long setElement(const QString &object, const Element &element, qint64 integer)
{
    platform::Registry &registry = platform::registry();
    const auto hklm = platform::RegHive::LocalMachine;
    const QString key = elementKey(object, element);
    QByteArray bytes(8, '\0');
    qToLittleEndian(quint64(integer), bytes.data());
    long error = registry.createKey(hklm, key, platform::RegAccess::SetValue);
    if (error == 0)
        error = registry.setValue(hklm, key, QStringLiteral("Element"), platform::RegValue::fromBinary(bytes));
    return error;
}

} // namespace

bool bcdeditHandler(const Invocation &invocation, Reply &reply)
{
    QStringList args = invocation.arguments;
    if (args.isEmpty())
        return false;
    const QString command = args.takeFirst().toLower();
    // /set and /deletevalue name their object first unless they mean the running system.
    QString identifier = QStringLiteral("{current}");
    if ((command == QLatin1String("/set") || command == QLatin1String("/deletevalue")) && !args.isEmpty()
        && args.first().startsWith(QLatin1Char('{'))) {
        identifier = args.takeFirst();
    }
    const Element *element = nullptr;
    QString valueText;
    if (command == QLatin1String("/set") && args.size() == 2) {
        element = findElement(args[0]);
        valueText = args[1];
    } else if (command == QLatin1String("/deletevalue") && args.size() == 1) {
        element = findElement(args[0]);
    } else if (command == QLatin1String("/timeout") && args.size() == 1) {
        identifier = QStringLiteral("{bootmgr}");
        element = findElement(QStringLiteral("timeout"));
        valueText = args[0];
    } else {
        return false;
    }
    if (!element)
        return false;

    if (!isElevated()) {
        fail(reply, 1, QStringLiteral("The boot configuration data store could not be opened.\r\nAccess is denied.\r\n"));
        return true;
    }
    const QString object = resolveObject(identifier);
    if (object.isEmpty()) {
        fail(reply, 1, QStringLiteral("The set command specified is not valid.\r\nRun \"bcdedit /?\" for command line assistance.\r\n"
                                      "The parameter is incorrect.\r\n"));
        return true;
    }
    long error = 0;
    if (command == QLatin1String("/deletevalue")) {
        error = platform::registry().deleteTree(platform::RegHive::LocalMachine, elementKey(object, *element));
    } else {
        const qint64 integer = elementInteger(*element, valueText);
        if (integer < 0) {
            fail(reply, 1, QStringLiteral("The integer data is not valid as specified.\r\nRun \"bcdedit /?\" for command line assistance.\r\n"
                                          "The parameter is incorrect.\r\n"));
            return true;
        }
        error = setElement(object, *element, integer);
    }
    if (error != 0) {
        fail(reply, 1, QStringLiteral("An error occurred while attempting to perform the specified operation.\r\n"));
        return true;
    }
    writeOutput(reply, QStringLiteral("The operation completed successfully.\r\n"));
    return true;
}

} // namespace standin
