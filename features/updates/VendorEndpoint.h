#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class SettingsFile;

// The vendor's web service: its address, and the shape every request to it shares.

// The program's version, as the service sees it in requests and events.
QString vendorAppVersion();
// "Pacefire/<version>".
QString vendorUserAgent();

// The origin every vendor request goes to: the settings value "vendorBaseUrl" when it is an
// HTTPS origin (no credentials, path, query or fragment), otherwise the fallback address.
QUrl vendorBaseUrl(const SettingsFile &settings);
// The program's built-in address, which names a host that never resolves, so that a build nobody
// pointed at a service sends nothing.
QUrl defaultVendorBaseUrl();
// The address used where the setting names none: the built-in one, unless this process put
// another in its place. A test process puts a local origin there that refuses connections, so
// that no test asks the host's resolver for the built-in name (an answer that may take seconds).
QUrl fallbackVendorBaseUrl();
void setFallbackVendorBaseUrl(const QUrl &origin);
// The HTTPS origin the text names, as above; an empty address when it names none.
QUrl vendorOrigin(const QString &text);
// A "vendorBaseUrl" set to anything but an HTTPS origin (by hand, say) is told by name and
// removed, so that the built-in address is used; one not set, or set empty, is left alone.
void dropUnusableVendorBaseUrl(SettingsFile &settings);
// The base origin with this absolute path ("/version.json").
QUrl vendorUrl(const QUrl &base, const QString &path);
// An HTTPS address on the base's host (letter case ignored).
bool isVendorAddress(const QUrl &url, const QUrl &base);

// A request to the service: the user agent, a transfer time-out (no data moving for that long
// aborts it), redirects followed only within the request's own origin, and neither cookies nor
// credentials, so nothing links one request to another (an anonymous feedback to the analytics,
// say); nor the system's language. jsonBody adds the JSON content type.
QNetworkRequest vendorRequest(const QUrl &url, int transferTimeoutMs, bool jsonBody = false);

// Every vendor request is made through these two. A request for a host that can never resolve
// (a name under .invalid, as the built-in address is) fails at once as a failed lookup, without
// the system's resolver hearing of it; any other goes to the network as it is, as a GuardedReply
// that keeps the request's transfer time-out.
QNetworkReply *vendorGet(QNetworkAccessManager *network, const QNetworkRequest &request);
QNetworkReply *vendorPost(QNetworkAccessManager *network, const QNetworkRequest &request, const QByteArray &body);
