#pragma once

#include <QNetworkReply>

// The answer to a request for a host that can never resolve (a name under the reserved
// top-level domain .invalid, as the built-in vendor address is): it fails as a failed lookup
// does, once control returns to the event loop, without asking the system's resolver, which may
// take seconds to say the name does not exist and learns the name on the way.
class UnresolvedHostReply : public QNetworkReply
{
    Q_OBJECT

public:
    UnresolvedHostReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent);

    void abort() override;
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};
