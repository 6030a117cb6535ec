#pragma once

#include "features/updates/UpdateNotice.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class VendorReply;

// What the manifest says of the package to fetch.
struct UpdatePackageRequest
{
    QString url;
    QString sha256; // 64 lower-case hexadecimal digits
    QString version;
};

enum class UpdateDownloadFailure {
    None,
    Manifest, // address, digest or version unusable
    Disk, // the package file cannot be created
    Download, // network error, stall, abort, size limit, short write, empty body
    Hash, // the digest differs from the manifest's
};

struct UpdateDownloadResult
{
    UpdateDownloadFailure failure = UpdateDownloadFailure::None;
    QString path; // the verified package, when failure is None
    QString sha256;
    QString version;
};

// The usage-event item ("manifest", "disk"…) and the error texts of a failure.
UpdateNotice updateDownloadFailureNotice(UpdateDownloadFailure failure);

// Whether the manifest's package can be fetched: an HTTPS address on the vendor's host, a digest
// of 64 hexadecimal digits, and a version fit to be part of a file name.
bool isUsablePackageRequest(const UpdatePackageRequest &request, const QUrl &vendorBase);

// One package download: streamed to a file in the private update folder and through SHA-256 as
// it arrives, never held in memory whole. Every failure removes the partial file; a package
// whose digest differs is removed too, so only a verified package is ever left behind.
class UpdateDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = 367001600; // 350 MiB; a package of exactly this size is fine
    static constexpr int kStallTimeoutMs = 180000;

    explicit UpdateDownload(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~UpdateDownload() override;

    // Other limits than the real ones, for tests that cannot send 350 MiB or wait three minutes.
    void setLimits(qint64 maxBytes, int stallTimeoutMs);

    // Starts the download into folder. Manifest or Disk when it cannot start (no signal
    // follows); None when it runs: finished() follows.
    UpdateDownloadFailure start(const UpdatePackageRequest &request, const QUrl &vendorBase, const QString &folder);
    bool running() const { return !m_reply.isNull(); }

signals:
    void finished(const UpdateDownloadResult &result);

private:
    void finish();

    QNetworkAccessManager *m_network;
    qint64 m_maxBytes = kMaxBytes;
    int m_stallTimeoutMs = kStallTimeoutMs;

    QPointer<QNetworkReply> m_reply;
    const VendorReply *m_reader = nullptr; // the reply's, read while it runs
    QFile m_file;
    std::unique_ptr<QCryptographicHash> m_hash;
    UpdatePackageRequest m_request;
};
