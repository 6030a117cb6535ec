#include "FakeBackend.h"
#include "FakeService.h"
#include "features/core/Backend.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QTest>

// The fake "backend" of the QML tests answers for the real one only as far as it has the real
// interface: each property, signal and invokable method it adds to FakeService is checked
// against Backend's meta-object (names, types, notify signals, signatures), so that a page test
// cannot pass against a member the program does not offer.
class TestFakeBackend : public QObject
{
    Q_OBJECT

private slots:
    void propertiesMatch();
    void signalsMatch();
    void methodsMatch();
};

namespace {

const QMetaObject &fake()
{
    return FakeBackend::staticMetaObject;
}

const QMetaObject &real()
{
    return Backend::staticMetaObject;
}

// The fake's own methods of a kind, without FakeService's call record.
QList<QMetaMethod> ownMethods(QMetaMethod::MethodType type)
{
    QList<QMetaMethod> methods;
    for (int i = FakeService::staticMetaObject.methodCount(); i < fake().methodCount(); ++i) {
        const QMetaMethod method = fake().method(i);
        if (method.methodType() == type && method.access() == QMetaMethod::Public)
            methods.append(method);
    }
    return methods;
}

} // namespace

void TestFakeBackend::propertiesMatch()
{
    const QByteArrayList controls = QByteArray(fake().classInfo(fake().indexOfClassInfo("controls")).value()).split(' ');
    QStringList faults;
    for (int i = FakeService::staticMetaObject.propertyCount(); i < fake().propertyCount(); ++i) {
        const QMetaProperty property = fake().property(i);
        const int index = real().indexOfProperty(property.name());
        if (controls.contains(property.name())) {
            // A control must never hide a member of the real interface.
            if (index >= 0)
                faults << QStringLiteral("%1: a control of the fake, but Backend has it").arg(QLatin1String(property.name()));
            continue;
        }
        if (index < 0) {
            faults << QStringLiteral("%1: Backend has no such property").arg(QLatin1String(property.name()));
            continue;
        }
        const QMetaProperty original = real().property(index);
        if (property.metaType() != original.metaType()) {
            faults << QStringLiteral("%1: %2 here, %3 in Backend")
                          .arg(QLatin1String(property.name()), QLatin1String(property.typeName()),
                               QLatin1String(original.typeName()));
        }
        const QByteArray notify = property.hasNotifySignal() ? property.notifySignal().name() : QByteArray();
        const QByteArray originalNotify = original.hasNotifySignal() ? original.notifySignal().name() : QByteArray();
        // A constant property of Backend may be written by a test, so the fake may notify it.
        if (!original.isConstant() && notify != originalNotify) {
            faults << QStringLiteral("%1: notifies %2 here, %3 in Backend")
                          .arg(QLatin1String(property.name()), QLatin1String(notify), QLatin1String(originalNotify));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestFakeBackend::signalsMatch()
{
    QStringList faults;
    for (const QMetaMethod &signal : ownMethods(QMetaMethod::Signal)) {
        const int index = real().indexOfSignal(signal.methodSignature().constData());
        if (index < 0)
            faults << QStringLiteral("signal %1 is not Backend's").arg(QLatin1String(signal.methodSignature()));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestFakeBackend::methodsMatch()
{
    QStringList faults;
    for (const QMetaMethod &method : ownMethods(QMetaMethod::Method)) {
        const int index = real().indexOfMethod(method.methodSignature().constData());
        if (index < 0) {
            faults << QStringLiteral("%1 is not an invokable of Backend").arg(QLatin1String(method.methodSignature()));
            continue;
        }
        const QMetaMethod original = real().method(index);
        if (method.returnMetaType() != original.returnMetaType()) {
            faults << QStringLiteral("%1 returns %2 here, %3 in Backend")
                          .arg(QLatin1String(method.methodSignature()), QLatin1String(method.typeName()),
                               QLatin1String(original.typeName()));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFakeBackend)
#include "tst_fakebackend.moc"
