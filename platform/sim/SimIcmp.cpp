#include "platform/sim/SimIcmp.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"

#include <QJsonObject>
#include <QMutexLocker>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform::sim {

namespace {

QString dottedAddress(quint32 hostOrder)
{
    return QStringLiteral("%1.%2.%3.%4").arg(hostOrder >> 24).arg((hostOrder >> 16) & 0xff).arg((hostOrder >> 8) & 0xff).arg(hostOrder & 0xff);
}

int seriesValue(const QJsonArray &series, int index, int fallback)
{
    return series.isEmpty() ? fallback : series.at(index % series.size()).toInt(fallback);
}

QJsonArray toJsonArray(const QList<int> &values)
{
    QJsonArray array;
    for (const int value : values)
        array.append(value);
    return array;
}

// Requests in flight on one simulated handle: a thread of its own delivers each answer when its
// time comes, as Windows completes an IcmpSendEcho2 request and signals its event.
class SimIcmpHandle final : public IcmpHandle
{
public:
    SimIcmpHandle(SimIcmp &icmp, SimFaults &faults)
        : m_icmp(icmp)
        , m_faults(faults)
        , m_thread([this] { deliver(); })
    {
    }

    ~SimIcmpHandle() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    long sendEcho(const EchoRequest &request, EchoCompletion &completion) override
    {
        const QString address = dottedAddress(request.ipv4);
        if (const auto fault = m_faults.take(QStringLiteral("icmp"), QStringLiteral("send"), address); fault && fault->error != 0)
            return fault->error;
        SimIcmp::Answer answer = simAnswer(request, address);
        const int delay = answer.delayMs >= 0 ? answer.delayMs : answer.replied ? int(answer.reply.roundTripMs) : int(request.timeoutMs);
        if (delay <= 0 && answer.replied) {
            completion.replies = {answer.reply};
            return win32::Success;
        }
        {
            std::lock_guard lock(m_mutex);
            const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(delay, 0));
            m_pending.emplace(due, Pending{&completion, answer.replied ? QList<EchoReply>{answer.reply} : QList<EchoReply>{}});
        }
        m_wake.notify_one();
        return win32::IoPending;
    }

private:
    struct Pending
    {
        EchoCompletion *completion;
        QList<EchoReply> replies;
    };

    SimIcmp::Answer simAnswer(const EchoRequest &request, const QString &address)
    {
        if (m_faults.take(QStringLiteral("icmp"), QStringLiteral("echo"), address))
            return {};
        return m_icmp.nextAnswer(request);
    }

    void deliver()
    {
        std::unique_lock lock(m_mutex);
        while (!m_closing) {
            if (m_pending.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const auto first = m_pending.begin();
            if (m_wake.wait_until(lock, first->first) != std::cv_status::timeout)
                continue;
            const auto due = m_pending.begin();
            if (due->first > std::chrono::steady_clock::now())
                continue;
            Pending pending = std::move(due->second);
            m_pending.erase(due);
            pending.completion->replies = std::move(pending.replies);
            pending.completion->event.set();
        }
        // Closing the handle ends the requests still in flight: nothing more is written.
    }

    SimIcmp &m_icmp;
    SimFaults &m_faults;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_closing = false;
    std::multimap<std::chrono::steady_clock::time_point, Pending> m_pending;
    std::thread m_thread;
};

} // namespace

SimIcmp::SimIcmp(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

QJsonObject SimIcmp::defaultContent()
{
    return {{QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("echo"), QJsonObject{{QStringLiteral("reply"), true},
                                                 {QStringLiteral("status"), 0},
                                                 {QStringLiteral("roundTripMs"), 18}}}};
}

SimIcmp::Answer SimIcmp::nextAnswer(const EchoRequest &request)
{
    const QString address = dottedAddress(request.ipv4);
    const QJsonObject stored = m_file.read();
    const QJsonObject echo = (stored.contains(QStringLiteral("echo")) ? stored : defaultContent()).value(QStringLiteral("echo")).toObject();
    QMutexLocker lock(&m_mutex);
    m_lastRequest = request;
    Cursor &cursor = m_cursors[address];
    ++cursor.sent;
    const QJsonObject own = echo.value(QStringLiteral("addresses")).toObject().value(address).toObject();
    Answer answer;
    if (own.isEmpty()) {
        answer.replied = echo.value(QStringLiteral("reply")).toBool();
        answer.reply = {quint32(echo.value(QStringLiteral("status")).toInteger()), quint32(echo.value(QStringLiteral("roundTripMs")).toInteger())};
        return answer;
    }
    if (own != cursor.seen) {
        cursor.seen = own;
        cursor.next = 0;
    }
    const int index = cursor.next++;
    const int roundTrip = seriesValue(own.value(QStringLiteral("roundTripMs")).toArray(), index, -1);
    answer.replied = roundTrip >= 0;
    answer.reply = {quint32(own.value(QStringLiteral("status")).toInteger()), quint32(std::max(roundTrip, 0))};
    answer.delayMs = seriesValue(own.value(QStringLiteral("delayMs")).toArray(), index, -1);
    return answer;
}

long SimIcmp::echo(const EchoRequest &request, QList<EchoReply> *replies)
{
    replies->clear();
    if (const auto fault = m_faults.take(QStringLiteral("icmp"), QStringLiteral("open"), QString()); fault && fault->error != 0)
        return fault->error;
    if (m_faults.take(QStringLiteral("icmp"), QStringLiteral("echo"), dottedAddress(request.ipv4))) {
        QMutexLocker lock(&m_mutex);
        m_lastRequest = request;
        return win32::Success;
    }
    const Answer answer = nextAnswer(request);
    if (answer.replied)
        replies->append(answer.reply);
    return win32::Success;
}

std::unique_ptr<IcmpHandle> SimIcmp::open(long *error)
{
    if (const auto fault = m_faults.take(QStringLiteral("icmp"), QStringLiteral("open"), QString()); fault && fault->error != 0) {
        *error = fault->error;
        return nullptr;
    }
    *error = win32::Success;
    return std::make_unique<SimIcmpHandle>(*this, m_faults);
}

void SimIcmp::setReply(std::optional<EchoReply> reply)
{
    m_file.update([&](QJsonObject &c) {
        QJsonObject echo = c.value(QStringLiteral("echo")).toObject();
        echo.insert(QStringLiteral("reply"), reply.has_value());
        echo.remove(QStringLiteral("status"));
        echo.remove(QStringLiteral("roundTripMs"));
        if (reply) {
            echo.insert(QStringLiteral("status"), qint64(reply->status));
            echo.insert(QStringLiteral("roundTripMs"), qint64(reply->roundTripMs));
        }
        c.insert(QStringLiteral("schemaVersion"), 1);
        c.insert(QStringLiteral("echo"), echo);
        return true;
    });
}

void SimIcmp::setAddressEcho(const QString &address, const AddressEcho &own)
{
    m_file.update([&](QJsonObject &c) {
        if (!c.contains(QStringLiteral("echo")))
            c.insert(QStringLiteral("echo"), defaultContent().value(QStringLiteral("echo")));
        QJsonObject echo = c.value(QStringLiteral("echo")).toObject();
        QJsonObject addresses = echo.value(QStringLiteral("addresses")).toObject();
        addresses.insert(address, QJsonObject{{QStringLiteral("roundTripMs"), toJsonArray(own.roundTripMs)},
                                              {QStringLiteral("delayMs"), toJsonArray(own.delayMs)},
                                              {QStringLiteral("status"), qint64(own.status)}});
        echo.insert(QStringLiteral("addresses"), addresses);
        c.insert(QStringLiteral("schemaVersion"), 1);
        c.insert(QStringLiteral("echo"), echo);
        return true;
    });
}

std::optional<EchoRequest> SimIcmp::lastRequest()
{
    QMutexLocker lock(&m_mutex);
    return m_lastRequest;
}

int SimIcmp::requestCount(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    return m_cursors.value(address).sent;
}

} // namespace platform::sim
