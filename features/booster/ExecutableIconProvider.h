#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

// Icons of game executables for the interface: "image://exeicon/" followed by the executable's
// full path, percent-encoded. Runs on the engine's image-loading threads; whatever fails gives a
// null image, which the page answers with its gamepad glyph.
class ExecutableIconProvider : public QQuickImageProvider
{
public:
    ExecutableIconProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The edge an icon is made at: the larger requested dimension within 16…256, or 96 when no
    // size is requested (a dimension below 0).
    static int iconEdge(const QSize &requestedSize);
    // The Windows path of an id: percent-decoded, backslashes. Empty for a path that is not a local
    // drive's (a network share would be contacted, and with the user's credentials, merely to
    // draw an icon).
    static QString iconPath(const QString &id);

private:
    // Cost in KiB of pixels: 24 MiB in all.
    static constexpr int kCacheCost = 24576;

    QMutex m_cacheMutex;
    QCache<QString, QImage> m_cache;
};
