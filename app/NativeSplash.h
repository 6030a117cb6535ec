#pragma once

#include <QPixmap>
#include <QSplashScreen>

// The picture the native splash shows: a dark disc with a soft glow, a ring with a minute dial,
// the logo's emblem and the two-colour wordmark, 420 x 492 logical pixels at the given device
// pixel ratio.
QPixmap paintSplashPixmap(qreal devicePixelRatio);

// The splash shown between the single-instance check and the first frame of the main window.
class NativeSplash : public QSplashScreen
{
    Q_OBJECT

public:
    NativeSplash(const QPixmap &picture, Qt::WindowFlags flags);
    ~NativeSplash() override;

protected:
    // The splash screen's own show handling waits for the window to be exposed; start-up waits
    // itself, for a bounded time, so a show event gets the plain widget handling.
    bool event(QEvent *event) override;
};
