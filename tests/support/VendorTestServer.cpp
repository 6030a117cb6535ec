#include "tests/support/VendorTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

bool runOpenssl(const QString &folder, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2").arg(arguments.value(0), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

VendorTestServer::VendorTestServer(QObject *parent)
    : QObject(parent)
{
}

VendorTestServer::~VendorTestServer()
{
    // Stalled connections are left open on purpose; they go with the server.
    for (QSslSocket *socket : m_buffers.keys())
        socket->abort();
}

bool VendorTestServer::start(QString *error)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        *error = QStringLiteral("openssl is missing: install the Debian package openssl");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder for the certificates");
        return false;
    }
    const QString folder = m_dir.path();
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                            "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
            < 0) {
        *error = QStringLiteral("cannot write the certificate extensions");
        return false;
    }
    extensions.close();
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!runOpenssl(folder,
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                        + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
                                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                      QStringLiteral("/CN=Pacefire Test Authority"), QStringLiteral("-addext"),
                                      QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                    error)
        || !runOpenssl(folder,
                       QStringList{QStringLiteral("req")} + ecKey
                           + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                         QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                       error)
        || !runOpenssl(folder,
                       {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                        QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                        QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                       error)) {
        return false;
    }

    const QList<QSslCertificate> authority = QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("ca.pem")));
    const QList<QSslCertificate> certificate = QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("server.pem")));
    QFile keyFile(m_dir.filePath(QStringLiteral("server.key")));
    if (authority.size() != 1 || certificate.size() != 1 || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the certificates made by openssl cannot be read");
        return false;
    }
    const QSslKey key(keyFile.readAll(), QSsl::Ec);
    if (key.isNull()) {
        *error = QStringLiteral("the server key made by openssl cannot be read");
        return false;
    }

    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificates(authority);
    QSslConfiguration::setDefaultConfiguration(trusted);

    QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
    serving.setLocalCertificate(certificate.first());
    serving.setPrivateKey(key);
    serving.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(serving);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &VendorTestServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1: %1").arg(m_server->errorString());
        return false;
    }
    return true;
}

QUrl VendorTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server ? m_server->serverPort() : 0));
}

QUrl VendorTestServer::urlOn(const QString &host, const QString &path) const
{
    QUrl url = baseUrl();
    url.setHost(host);
    url.setPath(path);
    return url;
}

void VendorTestServer::route(const QByteArray &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void VendorTestServer::holdConnections(bool hold)
{
    if (!m_server)
        return;
    // Left in the listening socket's queue, a connection gets no answer to its TLS greeting.
    if (hold)
        m_server->pauseAccepting();
    else
        m_server->resumeAccepting();
}

QList<VendorTestServer::Request> VendorTestServer::requestsTo(const QByteArray &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void VendorTestServer::accept()
{
    while (m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_endless.removeAll(socket);
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void VendorTestServer::readFrom(QSslSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    m_requests.append(request);

    const auto handler = m_routes.constFind(request.path);
    Response response = handler != m_routes.cend() ? (*handler)(request) : Response{404, "not found", {}, true, -1};
    if (response.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.declaredLength >= 0)
        head += "Content-Length: " + QByteArray::number(response.declaredLength) + "\r\n";
    else if (response.declareLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.stallAfter >= 0) {
        socket->write(response.body.left(response.stallAfter));
        return;
    }
    socket->write(response.body);
    if (response.endless) {
        sendWithoutEnd(socket, response.trickleMs);
        return;
    }
    socket->disconnectFromHost();
}

int VendorTestServer::endlessSending() const
{
    return int(m_endless.size());
}

void VendorTestServer::sendWithoutEnd(QSslSocket *socket, int trickleMs)
{
    m_endless.append(socket);
    if (trickleMs > 0) {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(trickleMs);
        return;
    }
    // Kept a little ahead of what the connection has taken, so the server holds little itself.
    static const QByteArray chunk(16 * 1024, 'x');
    const auto refill = [socket] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->encryptedBytesToWrite() + socket->bytesToWrite() < 4 * chunk.size())
            socket->write(chunk);
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, refill);
    refill();
}
