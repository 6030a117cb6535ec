#include "features/booster/ExecutableIconProvider.h"

#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/WinPath.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

QImage toImage(const platform::ShellIcon &icon)
{
    if (icon.width <= 0 || icon.height <= 0 || icon.argb.size() < qsizetype(icon.width) * icon.height * 4)
        return {};
    return QImage(reinterpret_cast<const uchar *>(icon.argb.constData()), icon.width, icon.height, icon.width * 4,
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

} // namespace

ExecutableIconProvider::ExecutableIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
    , m_cache(kCacheCost)
{
}

int ExecutableIconProvider::iconEdge(const QSize &requestedSize)
{
    if (requestedSize.width() < 0 || requestedSize.height() < 0)
        return 96;
    return std::clamp(std::max(requestedSize.width(), requestedSize.height()), 16, 256);
}

QString ExecutableIconProvider::iconPath(const QString &id)
{
    const QString path = QUrl::fromPercentEncoding(id.toUtf8()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Only "X:\…": no share, no device namespace ("\\?\", "\\.\"), no path relative to anything.
    if (path.size() < 3 || !path.at(0).isLetter() || path.at(1) != QLatin1Char(':') || path.at(2) != QLatin1Char('\\'))
        return {};
    return path;
}

QImage ExecutableIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString path = iconPath(id);
    const int edge = iconEdge(requestedSize);
    const QString key = path + QLatin1Char('|') + QString::number(edge);
    {
        QMutexLocker lock(&m_cacheMutex);
        if (const QImage *cached = m_cache.object(key)) {
            if (size)
                *size = cached->size();
            return *cached;
        }
    }

    QImage image;
    const QString local = path.isEmpty() ? QString() : platform::WinPath::toLocal(path);
    if (!local.isEmpty() && QFileInfo::exists(local)) {
        platform::Shell &shell = platform::shell();
        platform::ShellIcon icon;
        if (shell.extractIcon(local, edge, &icon) == 0)
            image = toImage(icon);
        else if (shell.fileIcon(local, &icon))
            image = toImage(icon);
    }
    if (!image.isNull() && (image.width() > edge || image.height() > edge))
        image = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    if (image.isNull())
        return image;

    const int cost = std::max(1, int(image.sizeInBytes() / 1024));
    if (cost <= kCacheCost) {
        QMutexLocker lock(&m_cacheMutex);
        m_cache.insert(key, new QImage(image), cost);
    }
    return image;
}
