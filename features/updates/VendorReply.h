#pragma once

#include <QObject>

#include <functional>

class QNetworkReply;
class QTimer;

// How every request to the vendor's service reads its reply: the body as it arrives, never more
// of it than fits what the request carries, and the whole exchange within a deadline from the
// send. A service that answers without end, declares a body of gigabytes or trickles a byte at a
// time is cut off there, so that neither memory nor a waiting dialog is at its mercy: the network
// layer keeps what nobody reads until the reply ends, and the transfer time-out only counts the time
// no data moves.
class VendorReply : public QObject
{
    Q_OBJECT

public:
    // What the network layer may hold for the GUI thread: each piece is handled there (written
    // and hashed, for a package), so a fast connection never hands it more than a few
    // milliseconds of work at once, also on a busy machine, where hashing half a megabyte took
    // 17 ms.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    // The most a request whose answer is only its status takes of a body: a short error page.
    static constexpr qint64 kStatusOnlyBodyBytes = 8 * 1024;

    // Takes each piece of the body as it arrives; false when it could not (a write fell short),
    // which ends the transfer.
    using Sink = std::function<bool(const QByteArray &piece)>;

    // Reads reply from now on; the reader is the reply's child and goes with it. Call it right
    // after the request is made and before connecting to the reply's finished signal: the end of
    // the body is read before finished reaches anyone else. A reply that declares or brings more
    // than maxBodyBytes, or has not ended deadlineMs after this call (0: no deadline beyond the
    // request's transfer time-out), is aborted and finishes with an error. Without a sink the
    // body is read and dropped.
    static VendorReply *read(QNetworkReply *reply, qint64 maxBodyBytes, int deadlineMs, Sink sink = {});

    // Bytes of the body read so far.
    qint64 received() const { return m_received; }
    // The body passed maxBodyBytes (or declared it would): the reply was aborted.
    bool tooLarge() const { return m_tooLarge; }
    // The deadline passed before the reply ended: it was aborted.
    bool pastDeadline() const { return m_pastDeadline; }
    // The sink could not take a piece: the reply was aborted.
    bool refused() const { return m_refused; }
    // Any of the three.
    bool cutOff() const { return m_tooLarge || m_pastDeadline || m_refused; }

    // For a request whose answer is its status alone (a batch, a review), read once the reply
    // has finished: the status the service answered with, 0 when no answer came. The service's
    // answer stands however its body ended afterwards (cut off past its bound or its deadline,
    // stalled, broken off): a batch the service took is not sent again, a review it took is not
    // told as lost. A redirect refused for leaving the request's origin keeps its 3xx status,
    // which no such request takes as success.
    int answerStatus() const;
    // The deadline or the transfer's time-out cut the request off before any answer came: the
    // service did not answer in time.
    bool timedOutWithoutAnswer() const;

    // Ends a reply that is still running, at once (a GuardedReply ends without a second error of
    // the network layer, also when its own failure is on its way).
    static void stop(QNetworkReply *reply);

private:
    VendorReply(QNetworkReply *reply, qint64 maxBodyBytes, Sink sink);

    void checkDeclaredLength();
    void readAvailable();
    void cut(bool *reason);

    QNetworkReply *m_reply;
    qint64 m_maxBodyBytes;
    Sink m_sink;
    QTimer *m_deadline = nullptr;
    qint64 m_received = 0;
    bool m_tooLarge = false;
    bool m_pastDeadline = false;
    bool m_refused = false;
};
