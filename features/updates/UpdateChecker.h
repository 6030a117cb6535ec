#pragma once

#include "features/updates/UpdateManifest.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// What one manifest request found.
struct UpdateCheckResult
{
    enum class Outcome {
        Valid,
        RequestFailed, // network error, time-out, or the reply did not end on the vendor's HTTPS host
        InvalidManifest, // not JSON, not an object, or too large
        NoVersion,
    };
    Outcome outcome = Outcome::RequestFailed;
    QString detail; // the network layer's or the parser's description
    UpdateManifest manifest; // meaningful only when Valid
    bool newer = false; // the manifest's version is newer than the running one
    bool required = false; // newer, and mandatory

    // The text for updateError in the UI language; empty when Valid.
    QString errorText(bool english) const;
};

// The update check: one GET of /version.json at a time, read into a result that the caller
// takes over only when it is Valid, so a broken manifest never replaces the last good one.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // Both the transfer's time-out (no data moving) and the deadline of the whole check.
    static constexpr int kTimeoutMs = 10000;

    explicit UpdateChecker(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // Starts a request under base; false when one is already in flight. The request waits for
    // TLS to be set up, off the GUI thread.
    bool start(const QUrl &base);
    bool running() const { return m_waitingForTls || !m_reply.isNull(); }

signals:
    void finished(const UpdateCheckResult &result);

private:
    void send(const QUrl &base);

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_waitingForTls = false;
};
