#include "features/updates/VendorEndpoint.h"
#include "features/core/GuardedReply.h"
#include "features/updates/UnresolvedHostReply.h"
#include "platform/statefile/SettingsFile.h"

#include <QNetworkAccessManager>


QString vendorAppVersion()
{
    return QStringLiteral("1.1.0");
}

QString vendorUserAgent()
{
    return QStringLiteral("Pacefire/") + vendorAppVersion();
}

QUrl defaultVendorBaseUrl()
{
    // .invalid is reserved never to resolve.
    return QUrl(QStringLiteral("https://vendor.pacefire.invalid"));
}

namespace {
QUrl &fallbackOrigin()
{
    static QUrl origin = defaultVendorBaseUrl();
    return origin;
}
} // namespace

QUrl fallbackVendorBaseUrl()
{
    return fallbackOrigin();
}

void setFallbackVendorBaseUrl(const QUrl &origin)
{
    fallbackOrigin() = origin;
}

QUrl vendorOrigin(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const bool origin = url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) && !url.hasQuery()
        && !url.hasFragment();
    if (!origin)
        return {};
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(url.port());
    return base;
}

QUrl vendorBaseUrl(const SettingsFile &settings)
{
    const QUrl origin = vendorOrigin(settings.value(QStringLiteral("vendorBaseUrl")).toString());
    return origin.isEmpty() ? fallbackVendorBaseUrl() : origin;
}

void dropUnusableVendorBaseUrl(SettingsFile &settings)
{
    const QString key = QStringLiteral("vendorBaseUrl");
    const QVariant stored = settings.value(key);
    const bool text = stored.typeId() != QMetaType::QStringList;
    if (!stored.isValid() || (text && stored.toString().trimmed().isEmpty()) || (text && !vendorOrigin(stored.toString()).isEmpty()))
        return;
    settings.refuseValue(key);
    settings.remove(key);
}

QUrl vendorUrl(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setPath(path);
    return url;
}

bool isVendorAddress(const QUrl &url, const QUrl &base)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0;
}

QNetworkRequest vendorRequest(const QUrl &url, int transferTimeoutMs, bool jsonBody)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, vendorUserAgent());
    if (jsonBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Qt's HTTP layer writes the system's locale as Accept-Language, and the encodings it can
    // decode as Accept-Encoding, into every request that names neither, and cannot leave them
    // out: the request names values that tell nothing of the machine. The service answers in one
    // language, and what it sends is taken as it comes (a package's digest is of its bytes).
    request.setRawHeader(QByteArrayLiteral("Accept-Language"), QByteArrayLiteral("*"));
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    // Kept by the reply vendorGet() and vendorPost() make, not by the network layer.
    request.setTransferTimeout(transferTimeoutMs);
    // What the program sends (a batch with its client identifier, a review) and what it fetches
    // go to the origin the request names and nowhere else: a redirect is followed only to the
    // same scheme, host and port, and any other ends the request with an error, a failure of it
    // as any other. Qt follows redirects to any host by default, a POST's body included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return request;
}

namespace {
// Names under .invalid are reserved never to resolve; a program may answer them itself.
bool neverResolves(const QUrl &url)
{
    const QString host = url.host().toLower();
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}
} // namespace

QNetworkReply *vendorGet(QNetworkAccessManager *network, const QNetworkRequest &request)
{
    if (neverResolves(request.url()))
        return new UnresolvedHostReply(QNetworkAccessManager::GetOperation, request, network);
    return GuardedReply::get(network, request);
}

QNetworkReply *vendorPost(QNetworkAccessManager *network, const QNetworkRequest &request, const QByteArray &body)
{
    if (neverResolves(request.url()))
        return new UnresolvedHostReply(QNetworkAccessManager::PostOperation, request, network);
    return GuardedReply::post(network, request, body);
}
