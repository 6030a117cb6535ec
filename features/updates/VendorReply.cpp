#include "features/updates/VendorReply.h"

#include <QNetworkReply>
#include <QTimer>

VendorReply::VendorReply(QNetworkReply *reply, qint64 maxBodyBytes, Sink sink)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBodyBytes(maxBodyBytes)
    , m_sink(std::move(sink))
{
}

VendorReply *VendorReply::read(QNetworkReply *reply, qint64 maxBodyBytes, int deadlineMs, Sink sink)
{
    auto *reader = new VendorReply(reply, maxBodyBytes, std::move(sink));
    // The network thread takes the limit only once its request exists, which for a request with
    // a body (a POST) is after post() has returned: set then, it would be dropped and the thread
    // would hold all it receives (hundreds of megabytes a second on loopback). So it is set again
    // as the connection starts and once the request has gone out.
    const auto limit = [reply] { reply->setReadBufferSize(kReadBufferBytes); };
    limit();
    connect(reply, &QNetworkReply::socketStartedConnecting, reader, limit);
    connect(reply, &QNetworkReply::requestSent, reader, limit);
    connect(reply, &QNetworkReply::metaDataChanged, reader, &VendorReply::checkDeclaredLength);
    connect(reply, &QNetworkReply::readyRead, reader, &VendorReply::readAvailable);
    connect(reply, &QNetworkReply::finished, reader, [reader] {
        if (reader->m_deadline)
            reader->m_deadline->stop();
        // A reply that ended with an error (a time-out, a refusal) is closed: nothing is left.
        if (!reader->cutOff() && reader->m_reply->error() == QNetworkReply::NoError && reader->m_reply->isOpen())
            reader->readAvailable();
    });
    if (deadlineMs > 0) {
        reader->m_deadline = new QTimer(reader);
        reader->m_deadline->setSingleShot(true);
        connect(reader->m_deadline, &QTimer::timeout, reader, [reader] { reader->cut(&reader->m_pastDeadline); });
        reader->m_deadline->start(deadlineMs);
    }
    return reader;
}

void VendorReply::checkDeclaredLength()
{
    if (cutOff())
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBodyBytes)
        cut(&m_tooLarge);
}

void VendorReply::readAvailable()
{
    checkDeclaredLength();
    if (cutOff() || !m_reply->isOpen())
        return;
    // The read buffer holds at most kReadBufferBytes, so one read takes at most that much.
    const QByteArray piece = m_reply->readAll();
    m_received += piece.size();
    if (m_received > m_maxBodyBytes) {
        cut(&m_tooLarge);
        return;
    }
    if (m_sink && !piece.isEmpty() && !m_sink(piece))
        cut(&m_refused);
}

int VendorReply::answerStatus() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool VendorReply::timedOutWithoutAnswer() const
{
    // Both the deadline and the transfer's own time-out abort the reply; a reply that had failed
    // otherwise by then keeps its own error.
    return answerStatus() == 0 && m_reply->error() == QNetworkReply::OperationCanceledError;
}

void VendorReply::stop(QNetworkReply *reply)
{
    if (reply && !reply->isFinished())
        reply->abort();
}

void VendorReply::cut(bool *reason)
{
    if (cutOff())
        return;
    *reason = true;
    // Finishes the reply with an error, at once; a reply that has ended or failed already is
    // judged by the reason alone.
    stop(m_reply);
}
