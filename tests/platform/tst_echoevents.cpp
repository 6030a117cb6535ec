// Events that a wait wakes on, and asynchronous echo requests on the simulated network.
#include "platform/Event.h"
#include "platform/Icmp.h"
#include "platform/Win32Error.h"
#include "tests/support/TestMachine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <thread>

namespace {

platform::EchoRequest requestTo(quint32 hostOrder, quint32 timeoutMs = 1000)
{
    platform::EchoRequest request;
    request.ipv4 = hostOrder;
    request.payload = QByteArray(32, 'p');
    request.timeoutMs = timeoutMs;
    request.replyBufferSize = 144;
    return request;
}

constexpr quint32 Router = 0xc0a80101; // 192.168.1.1

} // namespace

class TestEchoEvents : public QObject
{
    Q_OBJECT

private slots:
    void waits()
    {
        platform::Event first;
        platform::Event second;
        platform::Event *const list[] = {&first, &second};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(platform::Event::waitAny(list, 30), -1);
        QVERIFY(timer.elapsed() >= 25);

        // Set from another thread while waiting without a time-out.
        std::thread setter([&] {
            QThread::msleep(20);
            second.set();
        });
        QCOMPARE(platform::Event::waitAny(list, -1), 1);
        setter.join();
        // The earlier event in the list wins; a set event stays set until reset.
        first.set();
        QCOMPARE(platform::Event::waitAny(list, 0), 0);
        first.reset();
        QCOMPARE(platform::Event::waitAny(list, 0), 1);
        QVERIFY(second.isSet());
    }

    void notifier()
    {
        platform::Event event;
        auto notifier = std::make_unique<platform::EventNotifier>(event);
        QSignalSpy activated(notifier.get(), &platform::EventNotifier::activated);
        std::thread([&] { event.set(); }).join();
        QTRY_COMPARE(activated.count(), 1);
        notifier->setEnabled(false);
        event.set();
        QTest::qWait(20);
        QCOMPARE(activated.count(), 1);
        // Set before the notifier exists: reported as soon as its thread runs events.
        platform::EventNotifier late(event);
        QSignalSpy lateActivated(&late, &platform::EventNotifier::activated);
        QTRY_COMPARE(lateActivated.count(), 1);
        notifier.reset();
        event.set();
    }

    void addressSeries()
    {
        TestMachine machine;
        platform::sim::SimIcmp &icmp = machine.sim().simIcmp();
        icmp.setAddressEcho(QStringLiteral("192.168.1.1"), {{5, -1, 7}, {0, 0, 40}, 0});
        long error = -1;
        std::unique_ptr<platform::IcmpHandle> handle = icmp.open(&error);
        QVERIFY(handle);
        QCOMPARE(error, 0);
        platform::EchoCompletion completions[4];
        // Answered at once.
        QCOMPARE(handle->sendEcho(requestTo(Router), completions[0]), platform::win32::Success);
        QCOMPARE(completions[0].replies.size(), 1);
        QCOMPARE(completions[0].replies.first().roundTripMs, 5u);
        // Lost: the event is set with no reply.
        QCOMPARE(handle->sendEcho(requestTo(Router), completions[1]), platform::win32::IoPending);
        QTRY_VERIFY(completions[1].event.isSet());
        QVERIFY(completions[1].replies.isEmpty());
        // Answered after 40 ms.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(handle->sendEcho(requestTo(Router), completions[2]), platform::win32::IoPending);
        platform::Event *const wait[] = {&completions[2].event};
        QCOMPARE(platform::Event::waitAny(wait, 5000), 0);
        QVERIFY(timer.elapsed() >= 35);
        QCOMPARE(completions[2].replies.first().roundTripMs, 7u);
        // The series starts again, and again from the start once it is changed.
        QCOMPARE(handle->sendEcho(requestTo(Router), completions[3]), platform::win32::Success);
        QCOMPARE(completions[3].replies.first().roundTripMs, 5u);
        icmp.setAddressEcho(QStringLiteral("192.168.1.1"), {{9}, {0}, 11050});
        QCOMPARE(handle->sendEcho(requestTo(Router), completions[3]), platform::win32::Success);
        QCOMPARE(completions[3].replies.first().status, 11050u);
        QCOMPARE(icmp.requestCount(QStringLiteral("192.168.1.1")), 5);
        // Other addresses keep the machine's answer.
        QList<platform::EchoReply> replies;
        QCOMPARE(icmp.echo(requestTo(0x01010101), &replies), 0);
        QCOMPARE(replies.first().roundTripMs, 18u);
    }

    void closingWithRequestsInFlight()
    {
        TestMachine machine;
        machine.sim().simIcmp().setAddressEcho(QStringLiteral("192.168.1.1"), {{5}, {10000}, 0});
        long error = 0;
        std::unique_ptr<platform::IcmpHandle> handle = machine.sim().simIcmp().open(&error);
        platform::EchoCompletion completion;
        QCOMPARE(handle->sendEcho(requestTo(Router), completion), platform::win32::IoPending);
        QElapsedTimer timer;
        timer.start();
        handle.reset();
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(!completion.event.isSet());
        QVERIFY(completion.replies.isEmpty());
    }

    void faults()
    {
        TestMachine machine;
        platform::sim::Fault send;
        send.facility = QStringLiteral("icmp");
        send.op = QStringLiteral("send");
        send.target = QStringLiteral("192.168.1.1");
        send.error = 1231;
        machine.sim().faults().add(send);
        long error = 0;
        std::unique_ptr<platform::IcmpHandle> handle = machine.sim().simIcmp().open(&error);
        platform::EchoCompletion completion;
        QCOMPARE(handle->sendEcho(requestTo(Router), completion), 1231);
        platform::sim::Fault open;
        open.facility = QStringLiteral("icmp");
        open.op = QStringLiteral("open");
        open.error = 8;
        machine.sim().faults().add(open);
        QVERIFY(!machine.sim().simIcmp().open(&error));
        QCOMPARE(error, 8);
    }
};

QTEST_MAIN(TestEchoEvents)
#include "tst_echoevents.moc"
