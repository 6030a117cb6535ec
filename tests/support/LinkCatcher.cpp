#include "tests/support/LinkCatcher.h"

#include <QDesktopServices>

LinkCatcher::~LinkCatcher()
{
    for (const QString &scheme : std::as_const(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void LinkCatcher::catchScheme(const QString &scheme)
{
    QDesktopServices::setUrlHandler(scheme, this, "open");
    if (!m_schemes.contains(scheme))
        m_schemes << scheme;
}

void LinkCatcher::open(const QUrl &url)
{
    opened << url;
}
