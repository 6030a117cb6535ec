#include "app/NativeSplash.h"

#include <QImage>
#include <QTest>

// The splash picture, painted once at the screen's device pixel ratio.
class TestNativeSplash : public QObject
{
    Q_OBJECT

private slots:
    void sizeFollowsTheRatio_data();
    void sizeFollowsTheRatio();
    void transparentAroundADarkDisc();
};

void TestNativeSplash::sizeFollowsTheRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("physical");
    QTest::newRow("1.0") << 1.0 << QSize(420, 492);
    QTest::newRow("1.5") << 1.5 << QSize(630, 738);
    QTest::newRow("1.25, rounded") << 1.25 << QSize(525, 615);
}

void TestNativeSplash::sizeFollowsTheRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, physical);
    const QPixmap picture = paintSplashPixmap(ratio);
    QCOMPARE(picture.size(), physical);
    QCOMPARE(picture.devicePixelRatio(), ratio);
}

void TestNativeSplash::transparentAroundADarkDisc()
{
    const QImage image = paintSplashPixmap(1.0).toImage();
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(image.pixel(417, 489)), 0);
    // Inside the disc, away from the dial and the emblem.
    QCOMPARE(image.pixelColor(210, 380), QColor(QStringLiteral("#070b14")));
    // The glow ring just outside the disc.
    const QColor glow = image.pixelColor(210, 15);
    QVERIFY(glow.alpha() > 0 && glow.alpha() < 255);
    // The emblem covers the dial's centre.
    QVERIFY(image.pixelColor(210, 176) != QColor(QStringLiteral("#070b14")));
}

QTEST_MAIN(TestNativeSplash)
#include "tst_nativesplash.moc"
