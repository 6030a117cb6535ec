#include "app/NativeSplash.h"

#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr qreal kWidth = 420;
constexpr qreal kHeight = 492;
const QPointF kDiscCentre(210, 210);
const QPointF kDialCentre(210, 176);

// The emblem is drawn from the product's logo picture at 48/107 of its 381 x 327 pixels, its
// source pixel (186, 140) on the dial's centre, keeping its top 246 rows.
const QSize kEmblemSourceSize(381, 327);
constexpr qreal kEmblemScale = 48.0 / 107.0;
const QPointF kEmblemAnchor(186, 140);
constexpr int kEmblemKeptRows = 246;

int physical(qreal logical, qreal ratio)
{
    const double value = std::round(double(logical) * double(ratio));
    return int(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

void paintGlowAndDisc(QPainter &p)
{
    QRadialGradient glow(kDiscCentre, 210);
    const QColor teal(QStringLiteral("#33dec0"));
    const auto withAlpha = [&teal](qreal alpha) {
        QColor c = teal;
        c.setAlphaF(float(alpha));
        return c;
    };
    glow.setColorAt(0.0, withAlpha(0.2));
    glow.setColorAt(0.8752380952380953, withAlpha(0.2));
    glow.setColorAt(0.9371428571428572, withAlpha(0.06));
    glow.setColorAt(1.0, withAlpha(0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(kDiscCentre, 210, 210);
    p.setBrush(QColor(QStringLiteral("#070b14")));
    p.drawEllipse(kDiscCentre, 188, 188);
}

void paintRingAndDial(QPainter &p)
{
    QPen ring(QColor::fromRgbF(0.62f, 0.74f, 0.92f, 0.1f));
    ring.setWidthF(3);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kDialCentre, 92, 92);

    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const bool major = i % 5 == 0;
        const qreal halfWidth = major ? 1.0 : 0.625;
        const qreal outer = major ? 108.0 : 105.5;
        p.save();
        p.translate(kDialCentre);
        p.rotate(i * 6.0);
        p.setBrush(QColor::fromRgbF(0.8f, 0.9f, 1.0f, major ? 0.3f : 0.13f));
        p.drawRoundedRect(QRectF(QPointF(-halfWidth, -outer), QPointF(halfWidth, -102.0)), halfWidth, halfWidth);
        p.restore();
    }
}

void paintEmblem(QPainter &p, qreal ratio)
{
    const QImage logo(QStringLiteral(":/qt/qml/Pacefire/logo.png"));
    if (logo.isNull())
        return;
    QRectF target;
    QRectF clip;
    if (logo.size() == kEmblemSourceSize) {
        const QSizeF size = QSizeF(kEmblemSourceSize) * kEmblemScale;
        target = QRectF(kDialCentre - kEmblemAnchor * kEmblemScale, size);
        clip = QRectF(target.topLeft(), QSizeF(size.width(), kEmblemKeptRows * kEmblemScale));
    } else {
        // Another picture (a square application icon) is fitted, whole, into the area the
        // emblem would show.
        const QSizeF area(kEmblemSourceSize.width() * kEmblemScale, kEmblemKeptRows * kEmblemScale);
        const QRectF areaRect(kDialCentre - kEmblemAnchor * kEmblemScale, area);
        const QSizeF fitted = QSizeF(logo.size()).scaled(area, Qt::KeepAspectRatio);
        target = QRectF(areaRect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        clip = target;
    }
    QImage scaled = logo.scaled(QSize(physical(target.width(), ratio), physical(target.height(), ratio)),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    p.save();
    p.setClipRect(clip);
    p.drawImage(target.topLeft(), scaled);
    p.restore();
}

void paintWordmark(QPainter &p)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(30);
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QString first = QStringLiteral("PACE");
    const QString second = QStringLiteral("FIRE");
    const qreal w1 = metrics.horizontalAdvance(first);
    const qreal w2 = metrics.horizontalAdvance(second);
    const qreal x = std::round(210 - (w1 + 8 + w2) / 2 + 3);
    const qreal y = 176 + 92 + 50 + metrics.ascent();
    p.setPen(QColor(QStringLiteral("#f4f7fb")));
    p.drawText(QPointF(x, y), first);
    p.setPen(QColor(QStringLiteral("#39e991")));
    p.drawText(QPointF(x + w1 + 8, y), second);
}

} // namespace

QPixmap paintSplashPixmap(qreal devicePixelRatio)
{
    QPixmap pixmap(physical(kWidth, devicePixelRatio), physical(kHeight, devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paintGlowAndDisc(p);
    paintRingAndDial(p);
    paintEmblem(p, devicePixelRatio);
    paintWordmark(p);
    return pixmap;
}

NativeSplash::NativeSplash(const QPixmap &picture, Qt::WindowFlags flags)
    : QSplashScreen(picture, flags)
{
}

NativeSplash::~NativeSplash() = default;

bool NativeSplash::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        return QWidget::event(event);
    return QSplashScreen::event(event);
}
