#include "features/updates/UpdateDownload.h"

#include "features/updates/UpdateFiles.h"
#include "features/updates/UpdateManifest.h"
#include "features/updates/VendorEndpoint.h"
#include "features/updates/VendorReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

UpdateNotice updateDownloadFailureNotice(UpdateDownloadFailure failure)
{
    switch (failure) {
    case UpdateDownloadFailure::None:
        break;
    case UpdateDownloadFailure::Manifest:
        return {QStringLiteral("manifest"), QStringLiteral("error"), QStringLiteral("Manifest aktualizacji jest nieprawidłowy."),
                QStringLiteral("The update manifest is invalid.")};
    case UpdateDownloadFailure::Disk:
        return {QStringLiteral("disk"), QStringLiteral("error"), QStringLiteral("Nie można przygotować pliku aktualizacji."),
                QStringLiteral("Could not prepare the update file.")};
    case UpdateDownloadFailure::Download:
        return {QStringLiteral("download"), QStringLiteral("error"), QStringLiteral("Nie udało się pobrać aktualizacji."),
                QStringLiteral("The update could not be downloaded.")};
    case UpdateDownloadFailure::Hash:
        return {QStringLiteral("hash"), QStringLiteral("error"), QStringLiteral("Aktualizacja została odrzucona: błędna suma SHA-256."),
                QStringLiteral("The update was rejected: wrong SHA-256 checksum.")};
    }
    return {};
}

bool isUsablePackageRequest(const UpdatePackageRequest &request, const QUrl &vendorBase)
{
    static const QRegularExpression digest(QStringLiteral("^[a-f0-9]{64}$"));
    const QUrl url = QUrl::fromUserInput(request.url);
    return url.isValid() && isVendorAddress(url, vendorBase) && digest.match(request.sha256).hasMatch()
        && isUsableVersionText(request.version);
}

UpdateDownload::UpdateDownload(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

UpdateDownload::~UpdateDownload()
{
    if (m_reply) {
        // Its reader too: it writes to the file this download owns.
        m_reply->disconnect(this);
        m_reply->disconnect(m_reader);
        VendorReply::stop(m_reply);
        m_reply->deleteLater();
        m_file.close();
        m_file.remove();
    }
}

void UpdateDownload::setLimits(qint64 maxBytes, int stallTimeoutMs)
{
    m_maxBytes = maxBytes;
    m_stallTimeoutMs = stallTimeoutMs;
}

UpdateDownloadFailure UpdateDownload::start(const UpdatePackageRequest &request, const QUrl &vendorBase, const QString &folder)
{
    if (running() || !m_network)
        return UpdateDownloadFailure::Download;
    if (!isUsablePackageRequest(request, vendorBase))
        return UpdateDownloadFailure::Manifest;
    if (folder.isEmpty())
        return UpdateDownloadFailure::Disk;

    const QString path = updatePackagePath(folder, request.version);
    QFile::remove(path);
    m_file.setFileName(path);
    // NewOnly: a file that appears between the removal and here is never written through.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return UpdateDownloadFailure::Disk;
    m_file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    m_request = request;
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    m_reply = vendorGet(m_network, vendorRequest(QUrl::fromUserInput(request.url), m_stallTimeoutMs));
    // Streamed to the file and the hash as it arrives; no deadline, so a slow but steady
    // transfer is never cut off.
    m_reader = VendorReply::read(m_reply, m_maxBytes, 0, [this](const QByteArray &piece) {
        if (m_file.write(piece) != piece.size())
            return false;
        m_hash->addData(piece);
        return true;
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::finish);
    return UpdateDownloadFailure::None;
}

void UpdateDownload::finish()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    const bool transferred = reply->error() == QNetworkReply::NoError;
    const bool cutOff = m_reader->cutOff();
    const qint64 received = m_reader->received();
    reply->deleteLater();
    m_reply.clear();
    m_reader = nullptr;
    const bool flushed = m_file.flush();
    m_file.close();

    UpdateDownloadResult result;
    result.version = m_request.version;
    if (!transferred || cutOff || received == 0 || !flushed) {
        m_file.remove();
        result.failure = UpdateDownloadFailure::Download;
    } else {
        const QString digest = QString::fromLatin1(m_hash->result().toHex());
        if (digest != m_request.sha256) {
            m_file.remove();
            result.failure = UpdateDownloadFailure::Hash;
        } else {
            result.path = m_file.fileName();
            result.sha256 = digest;
        }
    }
    m_hash.reset();
    emit finished(result);
}
