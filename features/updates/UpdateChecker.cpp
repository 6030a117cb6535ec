#include "features/updates/UpdateChecker.h"

#include "features/core/TlsSetUp.h"
#include "features/updates/VendorEndpoint.h"
#include "features/updates/VendorReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

QString UpdateCheckResult::errorText(bool english) const
{
    switch (outcome) {
    case Outcome::Valid:
        return {};
    case Outcome::RequestFailed:
        return (english ? QStringLiteral("Update manifest request failed: %1")
                        : QStringLiteral("Nie udało się pobrać informacji o aktualizacji: %1"))
            .arg(detail);
    case Outcome::InvalidManifest:
        return (english ? QStringLiteral("Invalid update manifest: %1") : QStringLiteral("Nieprawidłowy manifest aktualizacji: %1"))
            .arg(detail);
    case Outcome::NoVersion:
        return english ? QStringLiteral("The update manifest has no version") : QStringLiteral("Manifest aktualizacji nie zawiera wersji");
    }
    return {};
}

UpdateChecker::UpdateChecker(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

UpdateChecker::~UpdateChecker()
{
    if (m_reply) {
        m_reply->disconnect(this);
        VendorReply::stop(m_reply);
        m_reply->deleteLater();
    }
}

bool UpdateChecker::start(const QUrl &base)
{
    if (running() || !m_network)
        return false;
    m_waitingForTls = true;
    TlsSetUp::whenDone(this, [this, base] {
        m_waitingForTls = false;
        send(base);
    });
    return true;
}

void UpdateChecker::send(const QUrl &base)
{
    QNetworkReply *reply = vendorGet(m_network, vendorRequest(vendorUrl(base, QStringLiteral("/version.json")), kTimeoutMs));
    m_reply = reply;

    // The body is gathered as it comes, so that an endless one is cut off at the limit instead of
    // filling memory, and the check ends at its time-out however slowly the manifest trickles in.
    auto body = std::make_shared<QByteArray>();
    const VendorReply *reader = VendorReply::read(reply, kMaxManifestBytes, kTimeoutMs, [body](const QByteArray &piece) {
        body->append(piece);
        return true;
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, reader, base, body] {
        const bool tooLarge = reader->tooLarge();
        const bool transferred = reply->error() == QNetworkReply::NoError;
        const bool fromVendor = isVendorAddress(reply->url(), base);
        const QString networkText = reply->errorString();
        reply->deleteLater();
        m_reply.clear();

        UpdateCheckResult result;
        if (tooLarge) {
            result.outcome = UpdateCheckResult::Outcome::InvalidManifest;
            result.detail = manifestTooLargeDetail();
        } else if (!transferred || !fromVendor) {
            result.outcome = UpdateCheckResult::Outcome::RequestFailed;
            result.detail = networkText;
        } else {
            const ManifestReading reading = readUpdateManifest(*body);
            switch (reading.problem) {
            case ManifestReading::Problem::NotJson:
            case ManifestReading::Problem::TooLarge:
                result.outcome = UpdateCheckResult::Outcome::InvalidManifest;
                result.detail = reading.detail;
                break;
            case ManifestReading::Problem::NoVersion:
                result.outcome = UpdateCheckResult::Outcome::NoVersion;
                break;
            case ManifestReading::Problem::None:
                result.outcome = UpdateCheckResult::Outcome::Valid;
                result.manifest = reading.manifest;
                result.newer = compareVersions(reading.manifest.version, vendorAppVersion()) > 0;
                result.required = result.newer && reading.manifest.required;
                break;
            }
        }
        emit finished(result);
    });
}
