#include "features/updates/UnresolvedHostReply.h"

#include <QMetaObject>

UnresolvedHostReply::UnresolvedHostReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                                         QObject *parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setError(QNetworkReply::HostNotFoundError, tr("Host %1 not found").arg(request.url().host()));
    setFinished(true);
    // Told as a real reply tells it: after the caller has connected to it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit errorOccurred(error());
            emit finished();
        },
        Qt::QueuedConnection);
}

void UnresolvedHostReply::abort()
{
    // Already finished with its error; there is nothing to end.
}

qint64 UnresolvedHostReply::readData(char *, qint64)
{
    return -1;
}
