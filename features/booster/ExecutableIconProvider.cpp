#include "features/booster/ExecutableIconProvider.h"

ExecutableIconProvider::ExecutableIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
    , m_cache(24576)
{
}

QImage ExecutableIconProvider::requestImage(const QString &, QSize *size, const QSize &)
{
    // Placeholder until the game booster lands: every executable shows the empty icon.
    if (size)
        *size = QSize();
    return {};
}
