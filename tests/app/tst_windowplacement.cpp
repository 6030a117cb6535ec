#include "app/WindowPlacement.h"

#include <QTest>

// Where the main window opens and where it is kept, over screens given as the areas a window may
// use, in the window system's units (a 1366 x 768 screen at 150 % offers 911 x 512, less its
// taskbar).
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
    void kept_data();
    void kept();
};

namespace {

const QSize kPreferred(1100, 680);
const QSize kMinimum(980, 620);
// The title bar right of a 272 px sidebar, 34 px high, in a window 1100 wide.
QRect titleBar(int windowWidth)
{
    return QRect(272, 0, windowWidth - 272, 34);
}

} // namespace

void TestWindowPlacement::opening_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QSize>("minimum");

    QTest::newRow("roomy screen: designed size, centred") << QList<QRect>{QRect(0, 0, 1920, 1040)} << QRect(410, 180, 1100, 680) << kMinimum;
    QTest::newRow("1366 x 768 at 125 % with a taskbar: the area's height")
        << QList<QRect>{QRect(0, 0, 1093, 582)} << QRect(0, 0, 1093, 582) << QSize(980, 582);
    QTest::newRow("1366 x 768 at 150 %: the whole area") << QList<QRect>{QRect(0, 0, 911, 512)} << QRect(0, 0, 911, 512) << QSize(911, 512);
    QTest::newRow("1920 x 1080 at 200 %") << QList<QRect>{QRect(0, 0, 960, 540)} << QRect(0, 0, 960, 540) << QSize(960, 540);
    QTest::newRow("a panel at the top and one at the left move the area")
        << QList<QRect>{QRect(60, 28, 1300, 700)} << QRect(160, 38, 1100, 680) << kMinimum;
    QTest::newRow("opens on the first screen, not on a larger second one")
        << QList<QRect>{QRect(1920, 0, 1024, 728), QRect(0, 0, 1920, 1040)} << QRect(1920, 24, 1024, 680) << QSize(980, 620);
    QTest::newRow("no screen: left as it is") << QList<QRect>{} << QRect(-150, -40, 1100, 680) << kMinimum;
}

void TestWindowPlacement::opening()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, expected);
    QFETCH(QSize, minimum);
    const WindowPlacement placement = openingPlacement({areas, QRect(-150, -40, 1100, 680), kPreferred, kMinimum, titleBar(1100)});
    QCOMPARE(placement.window, expected);
    QCOMPARE(placement.minimum, minimum);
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
    const WindowPlacement placement = keptPlacement({areas, window, kPreferred, kMinimum, titleBar(window.width())});
    QCOMPARE(placement.window, expected);
    QCOMPARE(placement.minimum, minimum);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
