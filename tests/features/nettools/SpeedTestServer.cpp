#include "SpeedTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr int PumpMs = 20;
constexpr qint64 UnlimitedChunk = 1 << 20;
constexpr qint64 WriteBacklog = 256 * 1024;

bool runOpenssl(const QStringList &arguments, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (program.isEmpty()) {
        *error = QStringLiteral("openssl is missing: install the Debian package openssl");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2").arg(arguments.first(), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool makeTestCertificates(const QString &folder, TestCertificates *certificates, QString *error)
{
    const QString ca = folder + QStringLiteral("/ca");
    const QString server = folder + QStringLiteral("/server");
    QFile extensions(folder + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n") < 0) {
        *error = QStringLiteral("cannot write the certificate extensions");
        return false;
    }
    extensions.close();
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                               QStringLiteral("-nodes")};
    if (!runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                        + QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"), ca + QStringLiteral(".crt"),
                                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Pacefire Test CA"),
                                      QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                    error)
        || !runOpenssl(QStringList{QStringLiteral("req")} + ecKey
                           + QStringList{QStringLiteral("-keyout"), server + QStringLiteral(".key"), QStringLiteral("-out"), server + QStringLiteral(".csr"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                       error)
        || !runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), server + QStringLiteral(".csr"), QStringLiteral("-CA"),
                        ca + QStringLiteral(".crt"), QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-out"), server + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                        folder + QStringLiteral("/server.ext")},
                       error))
        return false;
    certificates->ca = QSslCertificate(readFile(ca + QStringLiteral(".crt")));
    certificates->server = QSslCertificate(readFile(server + QStringLiteral(".crt")));
    certificates->key = QSslKey(readFile(server + QStringLiteral(".key")), QSsl::Ec);
    if (certificates->ca.isNull() || certificates->server.isNull() || certificates->key.isNull()) {
        *error = QStringLiteral("openssl made certificates Qt cannot read");
        return false;
    }
    return true;
}

// The server's side in its thread: the listening socket and one handler per connection.
class SpeedTestCore : public QObject
{
public:
    SpeedTestCore(SpeedTestServer &owner, const SpeedTestServer::Script &script)
        : m_owner(owner)
        , m_script(script)
        , m_zeros(int(UnlimitedChunk), '\0')
        , m_scratch(64 * 1024, '\0')
    {
    }

    quint16 listen(const TestCertificates &certificates)
    {
        m_server = new QSslServer(this);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificates.server);
        tls.setPrivateKey(certificates.key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(tls);
        connect(m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(qobject_cast<QSslSocket *>(socket));
        });
        return m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0) ? m_server->serverPort() : 0;
    }

private:
    struct Exchange
    {
        QByteArray header;
        bool headerDone = false;
        QString path;
        qint64 contentLength = 0;
        qint64 bodyRead = 0;
        qint64 toSend = 0;
        bool answered = false;
    };

    void serve(QSslSocket *socket)
    {
        socket->setParent(this);
        socket->setReadBufferSize(64 * 1024);
        auto exchange = std::make_shared<Exchange>();
        auto *pump = new QTimer(socket);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, exchange] { readRequest(socket, *exchange); });
        connect(pump, &QTimer::timeout, socket, [this, socket, exchange] { pumpExchange(socket, *exchange); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        pump->start(PumpMs);
        readRequest(socket, *exchange);
    }

    void readRequest(QSslSocket *socket, Exchange &exchange)
    {
        while (!exchange.headerDone && socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            exchange.header += line;
            if (line == "\r\n")
                exchange.headerDone = true;
        }
        if (!exchange.headerDone)
            return;
        if (!exchange.path.isEmpty()) {
            // An upload read without limit keeps up with what arrives.
            if (m_script.uploadBytesPerSecond == 0)
                pumpExchange(socket, exchange);
            return;
        }
        const QList<QByteArray> lines = exchange.header.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        const QUrl url(QString::fromLatin1(requestLine.value(1)));
        exchange.path = url.path();
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-length:"))
                exchange.contentLength = line.mid(15).trimmed().toLongLong();
        }
        m_owner.countRequest(exchange.path);
        if (exchange.path == QLatin1String("/__down"))
            answerDownload(socket, exchange, QUrlQuery(url).queryItemValue(QStringLiteral("bytes")).toLongLong());
        else if (exchange.path == QLatin1String("/__up"))
            pumpExchange(socket, exchange);
    }

    void answerDownload(QSslSocket *socket, Exchange &exchange, qint64 bytes)
    {
        using Download = SpeedTestServer::Script::Download;
        exchange.answered = true;
        m_owner.countDownloadSize(bytes);
        switch (m_script.download) {
        case Download::Serve:
        case Download::Stall:
            socket->write(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: ")
                          + QByteArray::number(bytes) + "\r\n\r\n");
            exchange.toSend = m_script.download == Download::Serve ? bytes : 0;
            break;
        case Download::ShortBody:
            socket->write(QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: ") + QByteArray::number(bytes) + "\r\n\r\n");
            socket->write(QByteArray(int(std::min<qint64>(bytes / 2, 400'000)), '\0'));
            socket->disconnectFromHost();
            break;
        case Download::NotFound:
            socket->write("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 9\r\n\r\nnot found");
            socket->disconnectFromHost();
            break;
        case Download::RedirectElsewhere:
            socket->write(QByteArray("HTTP/1.1 302 Found\r\nConnection: close\r\nContent-Length: 0\r\nLocation: https://localhost:")
                          + QByteArray::number(m_server->serverPort()) + "/__elsewhere\r\n\r\n");
            socket->disconnectFromHost();
            break;
        }
    }

    void answerUpload(QSslSocket *socket, Exchange &exchange)
    {
        using Upload = SpeedTestServer::Script::Upload;
        exchange.answered = true;
        switch (m_script.upload) {
        case Upload::Accept:
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok");
            break;
        case Upload::Reject413:
            socket->write("HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            break;
        case Upload::ShortBody:
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 100\r\n\r\nshort");
            break;
        }
        socket->disconnectFromHost();
    }

    void pumpExchange(QSslSocket *socket, Exchange &exchange)
    {
        if (!exchange.headerDone || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (exchange.path == QLatin1String("/__up") && !exchange.answered) {
            const qint64 rate = m_script.uploadBytesPerSecond;
            if (rate < 0)
                return;
            qint64 budget = rate == 0 ? std::numeric_limits<qint64>::max() : std::max<qint64>(1, rate * PumpMs / 1000);
            while (budget > 0 && exchange.bodyRead < exchange.contentLength && socket->bytesAvailable() > 0) {
                const qint64 read = socket->read(m_scratch.data(), std::min({budget, qint64(m_scratch.size()), exchange.contentLength - exchange.bodyRead}));
                if (read <= 0)
                    break;
                budget -= read;
                exchange.bodyRead += read;
                m_owner.countUploadBytes(read);
            }
            if (exchange.bodyRead >= exchange.contentLength)
                answerUpload(socket, exchange);
            return;
        }
        if (exchange.toSend <= 0)
            return;
        if (socket->bytesToWrite() + socket->encryptedBytesToWrite() > WriteBacklog)
            return;
        const qint64 rate = m_script.downloadBytesPerSecond;
        const qint64 chunk = std::min(exchange.toSend, rate == 0 ? UnlimitedChunk : std::max<qint64>(1, rate * PumpMs / 1000));
        socket->write(m_zeros.constData(), chunk);
        exchange.toSend -= chunk;
        if (exchange.toSend == 0)
            socket->disconnectFromHost();
    }

    SpeedTestServer &m_owner;
    const SpeedTestServer::Script m_script;
    QSslServer *m_server = nullptr;
    QByteArray m_zeros;
    QByteArray m_scratch;
};

SpeedTestServer::SpeedTestServer() = default;

SpeedTestServer::~SpeedTestServer()
{
    if (m_core)
        QMetaObject::invokeMethod(m_core, [this] { delete m_core; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool SpeedTestServer::start(const Script &script, const TestCertificates &certificates, QString *error)
{
    m_thread.start();
    m_core = new SpeedTestCore(*this, script);
    m_core->moveToThread(&m_thread);
    QMetaObject::invokeMethod(m_core, [&] { m_port = m_core->listen(certificates); }, Qt::BlockingQueuedConnection);
    if (m_port == 0)
        *error = QStringLiteral("the speed-test server cannot listen on 127.0.0.1");
    return m_port != 0;
}

int SpeedTestServer::requests(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.value(path);
}

void SpeedTestServer::countRequest(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    ++m_requests[path];
}

void SpeedTestServer::countDownloadSize(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_downloadSizes.append(bytes);
}

QList<qint64> SpeedTestServer::downloadSizes() const
{
    QMutexLocker lock(&m_mutex);
    return m_downloadSizes;
}
