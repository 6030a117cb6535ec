#include "features/updates/FeedbackSender.h"

#include "features/core/TlsSetUp.h"
#include "features/updates/VendorEndpoint.h"
#include "features/updates/VendorReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// The first limit code units, one fewer when the last of them opens a surrogate pair.
QString cutAt(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    return text.left(text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit);
}

} // namespace

QString trimFeedbackMessage(const QString &message)
{
    return cutAt(message.trimmed(), 1000).trimmed();
}

QString normaliseFeedbackSignature(const QString &signature)
{
    return cutAt(signature.simplified(), 32).trimmed();
}

QByteArray feedbackBody(int rating, const QString &message, const QString &signature, bool english)
{
    QJsonObject body{
        {QStringLiteral("rating"), rating},
        {QStringLiteral("app_version"), vendorAppVersion()},
        {QStringLiteral("lang"), english ? QStringLiteral("en") : QStringLiteral("pl")},
    };
    const QString text = trimFeedbackMessage(message);
    if (!text.isEmpty())
        body.insert(QStringLiteral("message"), text);
    const QString name = normaliseFeedbackSignature(signature);
    if (!name.isEmpty())
        body.insert(QStringLiteral("signature"), name);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString feedbackErrorKey(int answerStatus, bool timedOut)
{
    if (answerStatus == 200)
        return {};
    if (answerStatus == 429)
        return QStringLiteral("tooMany");
    if (answerStatus == 503)
        return QStringLiteral("unavailable");
    if (answerStatus == 0 && timedOut)
        return QStringLiteral("timeout");
    return QStringLiteral("network");
}

FeedbackSender::FeedbackSender(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

FeedbackSender::~FeedbackSender()
{
    if (m_reply) {
        m_reply->disconnect(this);
        VendorReply::stop(m_reply);
        m_reply->deleteLater();
    }
}

bool FeedbackSender::send(const QUrl &base, int rating, const QString &message, const QString &signature, bool english)
{
    if (sending())
        return false;
    if (rating < 1 || rating > 5 || !m_network) {
        emit finished(false, QStringLiteral("network"), rating);
        return true;
    }
    const QUrl url = vendorUrl(base, QStringLiteral("/api/v1/feedback"));
    const QByteArray body = feedbackBody(rating, message, signature, english);
    // Sending from now on; the request itself waits for TLS to be set up off the GUI thread.
    m_waitingForTls = true;
    emit sendingChanged();
    TlsSetUp::whenDone(this, [this, url, body, rating] {
        m_waitingForTls = false;
        QNetworkReply *reply = vendorPost(m_network, vendorRequest(url, kTimeoutMs, true), body);
        // Only the status counts: the body is dropped as it comes. The send ends with its reply
        // or at its time-out, however slowly the reply trickles in.
        const VendorReply *reader = VendorReply::read(reply, VendorReply::kStatusOnlyBodyBytes, kTimeoutMs);
        m_reply = reply;
        connect(reply, &QNetworkReply::finished, this, [this, reply, reader, rating] {
            const QString key = feedbackErrorKey(reader->answerStatus(), reader->timedOutWithoutAnswer());
            reply->deleteLater();
            m_reply.clear();
            emit sendingChanged();
            emit finished(key.isEmpty(), key, rating);
        });
    });
    return true;
}
