#include "features/core/GuardedReply.h"

#include <QIODevice>

GuardedReply *GuardedReply::get(QNetworkAccessManager *network, const QNetworkRequest &request)
{
    return new GuardedReply(network->get(withoutTransferTimeout(request)), request, network);
}

GuardedReply *GuardedReply::post(QNetworkAccessManager *network, const QNetworkRequest &request, const QByteArray &body)
{
    return new GuardedReply(network->post(withoutTransferTimeout(request), body), request, network);
}

GuardedReply *GuardedReply::post(QNetworkAccessManager *network, const QNetworkRequest &request, QIODevice *body)
{
    QNetworkReply *inner = network->post(withoutTransferTimeout(request), body);
    body->setParent(inner);
    return new GuardedReply(inner, request, network);
}

QNetworkRequest GuardedReply::withoutTransferTimeout(const QNetworkRequest &request)
{
    QNetworkRequest inner = request;
    inner.setTransferTimeout(0);
    return inner;
}

GuardedReply::GuardedReply(QNetworkReply *inner, const QNetworkRequest &request, QObject *parent)
    : QNetworkReply(parent)
    , m_inner(inner)
{
    setOperation(inner->operation());
    setRequest(request);
    setUrl(inner->url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    connect(inner, &QNetworkReply::metaDataChanged, this, [this] {
        takeMetaData();
        moved();
        emit metaDataChanged();
    });
    connect(inner, &QNetworkReply::readyRead, this, [this] {
        moved();
        emit readyRead();
    });
    connect(inner, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        moved();
        emit downloadProgress(received, total);
    });
    connect(inner, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        moved();
        emit uploadProgress(sent, total);
    });
    connect(inner, &QNetworkReply::redirected, this, [this](const QUrl &target) {
        setUrl(m_inner->url());
        emit redirected(target);
    });
    connect(inner, &QNetworkReply::socketStartedConnecting, this, &QNetworkReply::socketStartedConnecting);
    connect(inner, &QNetworkReply::requestSent, this, &QNetworkReply::requestSent);
    connect(inner, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
    connect(inner, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
    connect(inner, &QNetworkReply::errorOccurred, this, &GuardedReply::takeError);
    connect(inner, &QNetworkReply::finished, this, &GuardedReply::innerFinished);

    if (request.transferTimeout() > 0) {
        m_stall.setSingleShot(true);
        m_stall.setInterval(request.transferTimeout());
        connect(&m_stall, &QTimer::timeout, this, [this] { end(QNetworkReply::OperationCanceledError, tr("Operation canceled")); });
        m_stall.start();
    }
}

GuardedReply::~GuardedReply()
{
    letGo();
}

void GuardedReply::abort()
{
    end(QNetworkReply::OperationCanceledError, tr("Operation canceled"));
}

void GuardedReply::close()
{
    abort();
}

void GuardedReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    if (m_inner)
        m_inner->setReadBufferSize(size);
}

qint64 GuardedReply::bytesAvailable() const
{
    const qint64 inner = m_inner && m_inner->isOpen() ? m_inner->bytesAvailable() : 0;
    return QNetworkReply::bytesAvailable() + inner;
}

qint64 GuardedReply::readData(char *data, qint64 maxSize)
{
    if (!m_inner || !m_inner->isOpen())
        return -1;
    return m_inner->read(data, maxSize);
}

void GuardedReply::takeMetaData()
{
    if (!m_inner)
        return;
    setUrl(m_inner->url());
    for (const RawHeaderPair &header : m_inner->rawHeaderPairs())
        setRawHeader(header.first, header.second);
    for (int attribute = 0; attribute < int(QNetworkRequest::User); ++attribute) {
        const auto code = QNetworkRequest::Attribute(attribute);
        const QVariant value = m_inner->attribute(code);
        if (value.isValid())
            setAttribute(code, value);
    }
}

void GuardedReply::takeError(QNetworkReply::NetworkError code)
{
    if (isFinished() || error() != QNetworkReply::NoError || code == QNetworkReply::NoError)
        return;
    setError(code, m_inner ? m_inner->errorString() : QString());
    emit errorOccurred(code);
}

void GuardedReply::innerFinished()
{
    if (isFinished() || !m_inner)
        return;
    m_stall.stop();
    takeMetaData();
    takeError(m_inner->error());
    setFinished(true);
    emit readChannelFinished();
    emit finished();
}

void GuardedReply::end(QNetworkReply::NetworkError code, const QString &text)
{
    if (isFinished())
        return;
    m_stall.stop();
    // The reply beneath hears of nothing more from here: what is already on its way to it (a
    // failed connection, its end) reaches it alone, and its transfer ends when it goes.
    letGo();
    QNetworkReply::close();
    if (error() == QNetworkReply::NoError) {
        setError(code, text);
        emit errorOccurred(code);
    }
    setFinished(true);
    emit readChannelFinished();
    emit finished();
}

void GuardedReply::letGo()
{
    // Later, not now: this may run inside a signal of the reply beneath, whose code goes on after
    // it. It stays the network's child, as the network made it, so that a network that goes
    // first takes it along (it deletes every reply beneath it, this one's included).
    if (m_inner) {
        m_inner->disconnect(this);
        m_inner->deleteLater();
        m_inner.clear();
    }
}

void GuardedReply::moved()
{
    if (m_stall.interval() > 0 && !isFinished())
        m_stall.start();
}
