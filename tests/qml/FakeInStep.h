#pragma once

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QTest>

// Checks that a QML tests' stand-in offers every member of the real service, with the same types
// and change signals, so that a page tested against the fake binds the same way in the program.
inline void verifyFakeInStep(const QMetaObject &real, const QMetaObject &fake)
{
    for (int i = real.propertyOffset(); i < real.propertyCount(); ++i) {
        const QMetaProperty property = real.property(i);
        const int index = fake.indexOfProperty(property.name());
        QVERIFY2(index >= 0, property.name());
        QCOMPARE(fake.property(index).metaType(), property.metaType());
        QCOMPARE(QByteArray(fake.property(index).notifySignal().name()), QByteArray(property.notifySignal().name()));
    }
    for (int i = real.methodOffset(); i < real.methodCount(); ++i) {
        const QMetaMethod method = real.method(i);
        if (method.access() != QMetaMethod::Public)
            continue;
        const int index = fake.indexOfMethod(method.methodSignature().constData());
        QVERIFY2(index >= 0, method.methodSignature().constData());
        QCOMPARE(fake.method(index).methodType(), method.methodType());
        QCOMPARE(fake.method(index).returnMetaType(), method.returnMetaType());
    }
}
