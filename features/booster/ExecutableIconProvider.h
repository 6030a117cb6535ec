#pragma once

#include <QCache>
#include <QImage>
#include <QQuickImageProvider>

// Icons of game executables for the interface ("image://exeicon/<path>").
class ExecutableIconProvider : public QQuickImageProvider
{
public:
    ExecutableIconProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QCache<QString, QImage> m_cache;
};
