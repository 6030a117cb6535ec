// The QML tests' stand-in for the Windows tools offers nothing the service does not: every
// property, invokable and signal of the fake (its test controls aside) has the service's name,
// type and change signal, so a page that passes against the fake binds the same way to the
// service.

#include "features/windowstools/WindowsTools.h"
#include "tests/qml/FakeWindowsTools.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QTest>

class TestFakeWindowsTools : public QObject
{
    Q_OBJECT

private slots:
    void fakeFollowsTheService();
};

void TestFakeWindowsTools::fakeFollowsTheService()
{
    const QMetaObject &fake = FakeWindowsTools::staticMetaObject;
    const QMetaObject &real = WindowsTools::staticMetaObject;
    const QStringList testControls = {QStringLiteral("autoPinResult"), QStringLiteral("runResult"), QStringLiteral("runAnnounces")};
    for (int i = fake.propertyOffset(); i < fake.propertyCount(); ++i) {
        const QMetaProperty property = fake.property(i);
        if (testControls.contains(QLatin1String(property.name())))
            continue;
        const int index = real.indexOfProperty(property.name());
        QVERIFY2(index >= 0, property.name());
        const QMetaProperty own = real.property(index);
        QCOMPARE(QByteArray(own.typeName()), QByteArray(property.typeName()));
        QCOMPARE(own.hasNotifySignal() ? own.notifySignal().name() : QByteArray(),
                 property.hasNotifySignal() ? property.notifySignal().name() : QByteArray());
    }
    for (int i = fake.methodOffset(); i < fake.methodCount(); ++i) {
        const QMetaMethod method = fake.method(i);
        if (method.access() != QMetaMethod::Public)
            continue;
        const int index = real.indexOfMethod(method.methodSignature().constData());
        QVERIFY2(index >= 0, method.methodSignature().constData());
        QCOMPARE(real.method(index).methodType(), method.methodType());
        QCOMPARE(QByteArray(real.method(index).typeName()), QByteArray(method.typeName()));
    }
}

QTEST_GUILESS_MAIN(TestFakeWindowsTools)
#include "tst_fakewindowstools.moc"
