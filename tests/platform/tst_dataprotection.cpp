#include "platform/DataProtection.h"
#include "platform/Win32Error.h"
#include "tests/support/TestMachine.h"

#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// The simulated data protection: what is protected comes back only for the same user on the same
// machine, unchanged, and is not readable in the blob.
class TestDataProtection : public QObject
{
    Q_OBJECT

private slots:
    void roundTripForTheSameUser();
    void unreadableBlobs_data();
    void unreadableBlobs();
    void anotherMachineCannotRead();
    void faultsFail();
};

namespace {

const QString kDescription = QStringLiteral("Pacefire playbook snapshots");
const QByteArray kSecret = QByteArrayLiteral("{\"reg|HKCU\\\\Software\\\\X|V|set\":{\"OriginalValue\":\"secret value\"}}");

QByteArray protectedBlob()
{
    QByteArray blob;
    if (dataProtection().protect(kSecret, kDescription, &blob) != win32::Success)
        return {};
    return blob;
}

} // namespace

void TestDataProtection::roundTripForTheSameUser()
{
    TestMachine machine;
    const QByteArray blob = protectedBlob();
    QVERIFY(!blob.isEmpty());
    QVERIFY(!blob.contains("secret value"));
    QVERIFY(blob.contains(kDescription.toUtf8())); // the description travels in clear, as on Windows
    // Every blob is its own: protecting the same bytes twice gives two blobs.
    QVERIFY(protectedBlob() != blob);

    QByteArray plain;
    QCOMPARE(dataProtection().unprotect(blob, &plain), win32::Success);
    QCOMPARE(plain, kSecret);

    QByteArray empty;
    QCOMPARE(dataProtection().protect(QByteArray(), kDescription, &empty), win32::Success);
    plain = "x";
    QCOMPARE(dataProtection().unprotect(empty, &plain), win32::Success);
    QVERIFY(plain.isEmpty());
}

void TestDataProtection::unreadableBlobs_data()
{
    QTest::addColumn<int>("damage"); // 0: another user; otherwise a byte flipped at this offset from the end
    QTest::newRow("another user") << 0;
    QTest::newRow("tag changed") << 1;
    QTest::newRow("data changed") << 40;
    QTest::newRow("cut short") << -1;
}

void TestDataProtection::unreadableBlobs()
{
    QFETCH(int, damage);
    TestMachine machine;
    QByteArray blob = protectedBlob();
    if (damage == 0)
        machine.setMachineValue(QStringLiteral("user"), QStringLiteral("sid"), QStringLiteral("S-1-5-21-1-2-3-1002"));
    else if (damage < 0)
        blob.chop(1);
    else
        blob[blob.size() - damage] = char(blob[blob.size() - damage] ^ 0x01);
    QByteArray plain;
    QCOMPARE(dataProtection().unprotect(blob, &plain), win32::InvalidData);
    QCOMPARE(dataProtection().unprotect(QByteArray("not a blob"), &plain), win32::InvalidData);
}

void TestDataProtection::anotherMachineCannotRead()
{
    TestMachine machine;
    const QByteArray blob = protectedBlob();
    // Same user, another computer: its own secret.
    QTemporaryDir otherRoot;
    QString error;
    const auto other = sim::SimMachine::open(otherRoot.path(), QString(), {}, &error);
    QVERIFY2(other, qPrintable(error));
    QByteArray plain;
    QCOMPARE(other->dataProtection().unprotect(blob, &plain), win32::InvalidData);
    // The machine's own secret is kept: a reopened machine still reads its blobs.
    const auto reopened = sim::SimMachine::open(machine.root(), QString(), {}, &error);
    QCOMPARE(reopened->dataProtection().unprotect(blob, &plain), win32::Success);
    QCOMPARE(plain, kSecret);
}

void TestDataProtection::faultsFail()
{
    TestMachine machine;
    sim::Fault fault;
    fault.facility = QStringLiteral("dpapi");
    fault.op = QStringLiteral("protect");
    fault.error = win32::AccessDenied;
    fault.times = 1;
    machine.sim().faults().add(fault);
    QByteArray blob;
    QCOMPARE(dataProtection().protect(kSecret, kDescription, &blob), win32::AccessDenied);
    blob = protectedBlob();
    QVERIFY(!blob.isEmpty());

    fault.op = QStringLiteral("unprotect");
    fault.error = win32::InvalidData;
    machine.sim().faults().add(fault);
    QByteArray plain;
    QCOMPARE(dataProtection().unprotect(blob, &plain), win32::InvalidData);
    QCOMPARE(dataProtection().unprotect(blob, &plain), win32::Success);
}

QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_dataprotection.moc"
