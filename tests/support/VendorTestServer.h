#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

class QSslServer;
class QSslSocket;

// The vendor's web service for tests: HTTPS on 127.0.0.1 with a certificate made by openssl when
// the server starts, for 127.0.0.1 and localhost, signed by a test authority that joins the
// process's trusted CA list (TLS errors are never ignored). Answers each path through its route
// and records every request it read.
class VendorTestServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Without a length, the body ends when the server closes the connection.
        bool declareLength = true;
        // When not negative, the server sends the headers and this many bytes of the body, then
        // goes silent with the connection open.
        qint64 stallAfter = -1;
        // After the body, the server goes on sending without end: as fast as the client takes
        // it, or, when trickleMs is above 0, one byte every trickleMs. It stops when the client
        // closes the connection.
        bool endless = false;
        int trickleMs = 0;
        // When not negative, the Content-Length sent in place of the body's.
        qint64 declaredLength = -1;
        // The server reads the request and answers nothing, with the connection open.
        bool silent = false;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit VendorTestServer(QObject *parent = nullptr);
    ~VendorTestServer() override;

    // Makes the certificates, trusts the authority and listens; false with *error (naming the
    // Debian package of a missing tool) otherwise.
    bool start(QString *error);
    // https://127.0.0.1:<port>
    QUrl baseUrl() const;
    // The same server under another host name ("localhost").
    QUrl urlOn(const QString &host, const QString &path) const;

    void route(const QByteArray &path, Handler handler);
    // While held, a new connection waits before its TLS set-up, as on a slow network: the
    // client's request has not reached the service. Released, the waiting ones are served.
    void holdConnections(bool hold);
    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &path) const;
    // Connections still sending an endless body; a client that cut one off has closed it.
    int endlessSending() const;

private:
    void accept();
    void readFrom(QSslSocket *socket);
    void sendWithoutEnd(QSslSocket *socket, int trickleMs);

    QTemporaryDir m_dir;
    QSslServer *m_server = nullptr;
    QHash<QByteArray, Handler> m_routes;
    QHash<QSslSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<QSslSocket *> m_endless;
};

Q_DECLARE_METATYPE(VendorTestServer::Response)
