#include "tests/support/RefusingVendor.h"

#include "features/updates/VendorEndpoint.h"

QUrl refusingVendorOrigin()
{
    return QUrl(QStringLiteral("https://127.0.0.1:1"));
}

void useRefusingVendorOrigin()
{
    setFallbackVendorBaseUrl(refusingVendorOrigin());
}
