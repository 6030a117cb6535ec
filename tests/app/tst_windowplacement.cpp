#include "app/WindowPlacement.h"

#include <QTest>

#include <cmath>

// Where the main window opens and where it is kept, over screens given as the areas a window may
// use in their device pixels with their scale (a 1366 x 768 screen at 150 % offers 910 x 512
// logical pixels, less its taskbar: 911 would be drawn 1367 pixels wide).
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
    void kept_data();
    void kept();
    void scaledAreas_data();
    void scaledAreas();
    void inferredAreaNeverOverhangs();
};

namespace {

const QSize kPreferred(1100, 680);
const QSize kMinimum(980, 620);
// A screen at 100 %, whose logical and device pixels are one.
ScreenWorkArea unscaled(const QRect &area)
{
    return {area, area.topLeft(), 1};
}

QList<ScreenWorkArea> unscaledScreens(const QList<QRect> &areas)
{
    QList<ScreenWorkArea> out;
    for (const QRect &area : areas)
        out << unscaled(area);
    return out;
}

// A screen whose top-left is at `origin` and whose usable area is `device` in its pixels.
ScreenWorkArea scaled(const QRect &device, qreal ratio, QPoint origin = QPoint(0, 0))
{
    return {device, origin, ratio};
}

// The title bar right of a 272 px sidebar, 34 px high, in a window 1100 wide.
QRect titleBar(int windowWidth)
{
    return QRect(272, 0, windowWidth - 272, 34);
}

} // namespace

void TestWindowPlacement::opening_data()
{
    QTest::addColumn<QList<ScreenWorkArea>>("areas");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QSize>("minimum");

    QTest::newRow("roomy screen: designed size, centred")
        << unscaledScreens({QRect(0, 0, 1920, 1040)}) << QRect(410, 180, 1100, 680) << kMinimum;
    QTest::newRow("1366 x 768 at 125 % with a taskbar: the area's height")
        << QList<ScreenWorkArea>{scaled(QRect(0, 0, 1366, 728), 1.25)} << QRect(0, 0, 1093, 582) << QSize(980, 582);
    QTest::newRow("1366 x 768 at 150 %: the whole area, rounded down")
        << QList<ScreenWorkArea>{scaled(QRect(0, 0, 1366, 768), 1.5)} << QRect(0, 0, 910, 512) << QSize(910, 512);
    QTest::newRow("1366 x 768 at 150 % with a 40 px taskbar: 1365 x 728 pixels")
        << QList<ScreenWorkArea>{scaled(QRect(0, 0, 1366, 728), 1.5)} << QRect(0, 0, 910, 485) << QSize(910, 485);
    QTest::newRow("1366 x 768 at 175 %") << QList<ScreenWorkArea>{scaled(QRect(0, 0, 1366, 720), 1.75)} << QRect(0, 0, 780, 411)
                                         << QSize(780, 411);
    QTest::newRow("1366 x 768 at 200 %") << QList<ScreenWorkArea>{scaled(QRect(0, 0, 1366, 720), 2)} << QRect(0, 0, 683, 360)
                                         << QSize(683, 360);
    QTest::newRow("1920 x 1080 at 200 %") << QList<ScreenWorkArea>{scaled(QRect(0, 0, 1920, 1080), 2)} << QRect(0, 0, 960, 540)
                                          << QSize(960, 540);
    QTest::newRow("a taskbar at the top at 150 %: below it, whole pixels inside")
        << QList<ScreenWorkArea>{scaled(QRect(0, 41, 1366, 727), 1.5)} << QRect(0, 27, 910, 484) << QSize(910, 484);
    QTest::newRow("a second screen at 150 % right of the first: from its own top-left")
        << QList<ScreenWorkArea>{scaled(QRect(1920, 0, 1366, 728), 1.5, QPoint(1920, 0))} << QRect(1920, 0, 910, 485)
        << QSize(910, 485);
    QTest::newRow("a panel at the top and one at the left move the area")
        << unscaledScreens({QRect(60, 28, 1300, 700)}) << QRect(160, 38, 1100, 680) << kMinimum;
    QTest::newRow("opens on the first screen, not on a larger second one")
        << unscaledScreens({QRect(1920, 0, 1024, 728), QRect(0, 0, 1920, 1040)}) << QRect(1920, 24, 1024, 680) << QSize(980, 620);
    QTest::newRow("no screen: left as it is") << QList<ScreenWorkArea>{} << QRect(-150, -40, 1100, 680) << kMinimum;
}

void TestWindowPlacement::opening()
{
    QFETCH(QList<ScreenWorkArea>, areas);
    QFETCH(QRect, expected);
    QFETCH(QSize, minimum);
    const WindowPlacement placement = openingPlacement({areas, QRect(-150, -40, 1100, 680), kPreferred, kMinimum, titleBar(1100)});
    QCOMPARE(placement.window, expected);
    QCOMPARE(placement.minimum, minimum);
    if (!areas.isEmpty()) {
        const QRect drawn = deviceRect(placement.window, areas.first());
        QVERIFY2(areas.first().device.contains(drawn),
                 qPrintable(QStringLiteral("drawn %1,%2 %3 x %4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
    }
}

void TestWindowPlacement::kept_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QSize>("minimum");

    const QList<QRect> one{QRect(0, 0, 1920, 1040)};
    const QList<QRect> two{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
    QTest::newRow("on screen: stays") << one << QRect(300, 200, 1100, 680) << QRect(300, 200, 1100, 680) << kMinimum;
    QTest::newRow("moved partly off the right edge, title bar still held: stays")
        << one << QRect(1400, 200, 1100, 680) << QRect(1400, 200, 1100, 680) << kMinimum;
    QTest::newRow("title bar above the top edge: brought down") << one << QRect(300, -20, 1100, 680) << QRect(300, 0, 1100, 680)
                                                               << kMinimum;
    QTest::newRow("title bar under a top panel: brought below it")
        << QList<QRect>{QRect(0, 32, 1920, 1048)} << QRect(300, 10, 1100, 680) << QRect(300, 32, 1100, 680) << kMinimum;
    QTest::newRow("only the sidebar left on screen: the whole window back")
        << one << QRect(1800, 300, 1100, 680) << QRect(820, 300, 1100, 680) << kMinimum;
    QTest::newRow("across two screens, title bar held: stays")
        << two << QRect(1500, 100, 1100, 680) << QRect(1500, 100, 1100, 680) << kMinimum;
    QTest::newRow("its screen gone: onto the nearest one") << one << QRect(2400, 200, 1100, 680) << QRect(820, 200, 1100, 680)
                                                          << kMinimum;
    QTest::newRow("its screen gone, far below the other: onto its bottom edge")
        << one << QRect(200, 3000, 1100, 680) << QRect(200, 360, 1100, 680) << kMinimum;
    QTest::newRow("its screen made smaller: shrunk to fit, minimum too")
        << QList<QRect>{QRect(0, 0, 911, 512)} << QRect(100, 50, 1100, 680) << QRect(0, 0, 911, 512) << QSize(911, 512);
    QTest::newRow("onto a roomy screen from a small one: grown to the minimum")
        << two << QRect(2000, 100, 911, 512) << QRect(2000, 100, 980, 620) << kMinimum;
    QTest::newRow("no screen: left as it is") << QList<QRect>{} << QRect(5000, 5000, 1100, 680) << QRect(5000, 5000, 1100, 680)
                                              << kMinimum;
}

void TestWindowPlacement::kept()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, window);
    QFETCH(QRect, expected);
    QFETCH(QSize, minimum);
    const WindowPlacement placement = keptPlacement({unscaledScreens(areas), window, kPreferred, kMinimum, titleBar(window.width())});
    QCOMPARE(placement.window, expected);
    QCOMPARE(placement.minimum, minimum);
}

// A window brought onto a scaled screen is drawn inside its usable area, at its right edge too,
// where the rounding of its offset and of its size could each add a pixel.
void TestWindowPlacement::scaledAreas_data()
{
    QTest::addColumn<ScreenWorkArea>("area");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("expected");

    const ScreenWorkArea laptop150 = scaled(QRect(0, 0, 1366, 728), 1.5);
    QTest::newRow("too wide for the screen at 150 %: the area rounded down")
        << laptop150 << QRect(40, 10, 1100, 680) << QRect(0, 0, 910, 485);
    QTest::newRow("911 wide from before: one pixel narrower") << laptop150 << QRect(0, 0, 911, 485) << QRect(0, 0, 910, 485);
    QTest::newRow("off the right edge at 125 %: back inside, a pixel further where its offset and size both round up")
        << scaled(QRect(0, 0, 1366, 728), 1.25) << QRect(1300, 40, 983, 500) << QRect(109, 40, 983, 500);
    QTest::newRow("off the bottom edge at 175 %") << scaled(QRect(0, 0, 1366, 720), 1.75) << QRect(0, 900, 700, 300)
                                                  << QRect(0, 111, 700, 300);
}

void TestWindowPlacement::scaledAreas()
{
    QFETCH(ScreenWorkArea, area);
    QFETCH(QRect, window);
    QFETCH(QRect, expected);
    const WindowPlacement placement = keptPlacement({{area}, window, kPreferred, QSize(600, 300), titleBar(window.width())});
    QCOMPARE(placement.window, expected);
    QVERIFY(area.device.contains(deviceRect(placement.window, area)));
}

// Where the window system tells only the logical area, the device area taken for it lies inside
// the real one for every size, offset and scale: a window fitted to it is never drawn past the
// screen's usable area. Qt gives the logical area by rounding the device offset from the
// screen's top-left and the device size, each to the nearest logical pixel.
void TestWindowPlacement::inferredAreaNeverOverhangs()
{
    const auto round = [](qreal v) { return int(std::floor(v + 0.5)); };
    const QPoint origin(1920, 0);
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
        for (int offset = 0; offset <= 7; ++offset) {
            for (int length = 700; length <= 740; ++length) {
                const QRect real(origin.x() + offset, origin.y() + offset, length + 600, length);
                const QRect logical(origin.x() + round(offset / ratio), origin.y() + round(offset / ratio), round((length + 600) / ratio),
                                    round(length / ratio));
                const QRect inferred = deviceAreaOf(logical, origin, ratio);
                const ScreenWorkArea area{inferred, origin, ratio};
                const QRect usable = usableLogicalArea(area);
                const QString where = QStringLiteral("ratio %1, offset %2, length %3").arg(ratio).arg(offset).arg(length);
                QVERIFY2(real.contains(inferred), qPrintable(where));
                QVERIFY2(real.contains(deviceRect(usable, area)), qPrintable(where));
                // Nothing is given away but what the rounding leaves unknown: a logical pixel.
                QVERIFY2(usable.width() >= logical.width() - 2 && usable.height() >= logical.height() - 2, qPrintable(where));
            }
        }
    }
    // At 100 % it is the area itself.
    QCOMPARE(deviceAreaOf(QRect(5, 28, 1300, 700), QPoint(0, 0), 1), QRect(5, 28, 1300, 700));
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
