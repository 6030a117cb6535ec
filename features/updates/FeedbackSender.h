#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The feedback as it is sent.

// The message without blanks around it, at most 1000 UTF-16 code units, never cut inside a
// surrogate pair.
QString trimFeedbackMessage(const QString &message);
// The signature with every run of white space one blank, at most 32 code units, likewise.
QString normaliseFeedbackSignature(const QString &signature);
// {"rating", "message" and "signature" when not empty, "app_version", "lang"}: nothing that
// names the machine, the user or the analytics client.
QByteArray feedbackBody(int rating, const QString &message, const QString &signature, bool english);
// The error key of a send, from the status the service answered with (0 for none): empty for
// success (exactly 200, however the body ended), "tooMany" for 429, "unavailable" for 503,
// "timeout" when no answer came before the send's time-out, "network" for anything else (another
// status, a refused redirect, no connection).
QString feedbackErrorKey(int answerStatus, bool timedOut);

// Sends one feedback at a time to the vendor's service.
class FeedbackSender : public QObject
{
    Q_OBJECT

public:
    // Both the transfer's time-out (no data moving) and the deadline of the whole send.
    static constexpr int kTimeoutMs = 15000;

    explicit FeedbackSender(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~FeedbackSender() override;

    // Sends the feedback; false, with no signal, while one is being sent. A rating outside 1 to 5
    // sends nothing and reports finished(false, "network") at once.
    bool send(const QUrl &base, int rating, const QString &message, const QString &signature, bool english);
    bool sending() const { return m_waitingForTls || !m_reply.isNull(); }

signals:
    void sendingChanged();
    // errorKey is empty on success; rating is the one sent.
    void finished(bool ok, const QString &errorKey, int rating);

private:
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_waitingForTls = false;
};
