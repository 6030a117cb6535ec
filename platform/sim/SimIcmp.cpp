#include "platform/sim/SimIcmp.h"

#include "platform/Win32Error.h"
#include "platform/sim/SimFaults.h"

#include <QJsonObject>
#include <QMutexLocker>

namespace platform::sim {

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

long SimIcmp::echo(const EchoRequest &request, QList<EchoReply> *replies)
{
    replies->clear();
    if (const auto fault = m_faults.take(QStringLiteral("icmp"), QStringLiteral("open"), QString()); fault && fault->error != 0)
        return fault->error;
    {
        QMutexLocker lock(&m_mutex);
        m_lastRequest = request;
    }
    const QString address = QString::number(request.ipv4 >> 24) + QLatin1Char('.') + QString::number((request.ipv4 >> 16) & 0xff)
        + QLatin1Char('.') + QString::number((request.ipv4 >> 8) & 0xff) + QLatin1Char('.') + QString::number(request.ipv4 & 0xff);
    if (m_faults.take(QStringLiteral("icmp"), QStringLiteral("echo"), address))
        return win32::Success;
    const QJsonObject stored = m_file.read();
    const QJsonObject echo = (stored.isEmpty() ? defaultContent() : stored).value(QStringLiteral("echo")).toObject();
    if (!echo.value(QStringLiteral("reply")).toBool())
        return win32::Success;
    replies->append({quint32(echo.value(QStringLiteral("status")).toInteger()), quint32(echo.value(QStringLiteral("roundTripMs")).toInteger())});
    return win32::Success;
}

void SimIcmp::setReply(std::optional<EchoReply> reply)
{
    m_file.update([&](QJsonObject &c) {
        QJsonObject echo{{QStringLiteral("reply"), reply.has_value()}};
        if (reply) {
            echo.insert(QStringLiteral("status"), qint64(reply->status));
            echo.insert(QStringLiteral("roundTripMs"), qint64(reply->roundTripMs));
        }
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

} // namespace platform::sim
