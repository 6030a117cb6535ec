#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

class QIODevice;

// A reply of the network layer that the program can end at any moment, once, with the error its
// ending names: every request the program makes goes through it. The network layer's own HTTP
// reply takes an abort (its own transfer time-out's included) for a second error when a failure
// of the connection is already on its way to it, and warns; so no reply of the network layer is
// ever aborted: ending this one lets go of the one beneath, whose transfer goes with it.
//
// The request's transfer time-out is kept here, not by the network layer: the reply ends with
// OperationCanceledError once that long has passed with no data moving either way, as the
// network layer's own time-out ends it. Everything else (data, headers, attributes, the final
// address, errors, progress) is the network layer's reply's, as it comes.
class GuardedReply : public QNetworkReply
{
    Q_OBJECT

public:
    static GuardedReply *get(QNetworkAccessManager *network, const QNetworkRequest &request);
    static GuardedReply *post(QNetworkAccessManager *network, const QNetworkRequest &request, const QByteArray &body);
    // Takes body, which is read while the request is sent and goes with the transfer.
    static GuardedReply *post(QNetworkAccessManager *network, const QNetworkRequest &request, QIODevice *body);
    ~GuardedReply() override;

    // Ends a reply that has not finished, with OperationCanceledError unless it failed already;
    // finished is emitted before this returns, as the network layer's abort does.
    void abort() override;
    void close() override;
    void setReadBufferSize(qint64 size) override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    GuardedReply(QNetworkReply *inner, const QNetworkRequest &request, QObject *parent);
    static QNetworkRequest withoutTransferTimeout(const QNetworkRequest &request);

    void takeMetaData();
    void takeError(QNetworkReply::NetworkError code);
    void innerFinished();
    void end(QNetworkReply::NetworkError code, const QString &text);
    void letGo();
    void moved();

    QPointer<QNetworkReply> m_inner;
    QTimer m_stall;
};
