#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <memory>

// A drifting glow drawn in pieces shows what the whole disc clipped to its card showed, to a
// step of a colour channel, at each place of its drift, on a card that lies between device pixels
// and has no whole size, in the dark theme and the light one; and the card's interior drawn again
// as an opaque cross shows exactly what the card showed without it, and its faint rules drawn
// opaque under the glow show what they showed drawn faint over it. The suite runs this at the
// scales 1, 1.25 and 1.5 (QT_SCALE_FACTOR), on the software scene graph, where the pieces' edges
// are rounded to device pixels.
class TestDriftingGlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samePixels_data();
    void samePixels();
    void interiorSamePixels_data();
    void interiorSamePixels();
    void rulesSamePixels_data();
    void rulesSamePixels();

private:
    static int worstChannel(const QImage &a, const QImage &b, QPoint *at);

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestDriftingGlow::initTestCase()
{
    QQmlComponent component(&m_engine);
    component.setData(R"(
        import QtQuick
        import "qrc:/qt/qml/Pacefire/components"
        Window {
            id: win
            width: 760; height: 420; visible: true; color: "#0b1118"
            property bool pieces: false
            property real size: 380
            property real restX: 0
            property real restY: 0
            property real travelX: 0
            property real travelY: 0
            property real dx: 0
            property real dy: 0
            property real glowOpacity: 0.06
            property color cardColor: "#111a22"
            property real cardOpacity: 1
            property string rules: ""
            property color ruleInk: "#e8eef4"
            property real ruleStrength: 0.04
            Rectangle {
                id: card
                objectName: "card"
                x: 37.5; y: 33.25; width: 622.5; height: 230.75; radius: 22
                color: win.cardColor; border.width: 1; border.color: "#1e2a36"
                opacity: win.cardOpacity
                CardInterior { id: interior; objectName: "interior" }
                // The faint rules as the dashboard's hero drew them before: translucent, over the
                // glow (below); and as CardRules draws them, under it.
                CardRules {
                    objectName: "rules"
                    visible: win.rules === "new"
                    interior: interior
                    ink: win.ruleInk
                    strength: win.ruleStrength
                }
                Item {
                    anchors.fill: parent
                    clip: true
                    visible: !win.pieces
                    Rectangle {
                        x: Math.round(win.restX + win.dx); y: Math.round(win.restY + win.dy)
                        width: win.size; height: win.size; radius: win.size / 2
                        color: "#39ff88"; opacity: win.glowOpacity
                    }
                }
                DriftingGlow {
                    objectName: "glow"
                    visible: win.pieces
                    size: win.size
                    restX: win.restX
                    restY: win.restY
                    travelX: win.travelX
                    travelY: win.travelY
                    discX: Math.round(win.restX + win.dx)
                    discY: Math.round(win.restY + win.dy)
                    color: "#39ff88"
                    strength: win.glowOpacity
                }
                Item {
                    anchors.fill: parent
                    visible: win.rules === "old"
                    opacity: win.ruleStrength
                    Repeater {
                        model: 12
                        Rectangle {
                            x: index * parent.width / 12; width: 1; height: parent.height
                            color: win.ruleInk
                        }
                    }
                }
                Text { x: 200; y: 60; text: "149 tweaks ready to review"; color: "#e8eef4"; font.pixelSize: 18; font.bold: true }
            }
        }
    )", QUrl(QStringLiteral("qrc:/fixture/DriftingGlowFixture.qml")));
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(m_window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
}

void TestDriftingGlow::samePixels_data()
{
    QTest::addColumn<qreal>("size");
    QTest::addColumn<qreal>("restX");
    QTest::addColumn<qreal>("restY");
    QTest::addColumn<qreal>("travelX");
    QTest::addColumn<qreal>("travelY");
    QTest::addColumn<qreal>("glowOpacity");

    // The card is 622.5 by 230.75: the dashboard's glows at its top left and bottom right, an
    // optimization page's glow at its top right, and one larger than the card.
    QTest::newRow("top left") << 380.0 << -140.0 << -140.0 << 8.0 << 5.0 << 0.06;
    QTest::newRow("bottom right") << 350.0 << 622.5 - 160 << 230.75 - 160 << 6.0 << 4.0 << 0.05;
    QTest::newRow("top right, light theme") << 380.0 << 622.5 - 150 << -120.0 << 8.0 << 5.0 << 0.03;
    QTest::newRow("over the whole card") << 700.0 << -40.0 << -240.0 << 8.0 << 5.0 << 0.05;
}

void TestDriftingGlow::samePixels()
{
    QFETCH(qreal, size);
    QFETCH(qreal, restX);
    QFETCH(qreal, restY);
    QFETCH(qreal, travelX);
    QFETCH(qreal, travelY);
    QFETCH(qreal, glowOpacity);
    QQuickWindow *window = m_window.get();
    window->setProperty("size", size);
    window->setProperty("restX", restX);
    window->setProperty("restY", restY);
    window->setProperty("travelX", travelX);
    window->setProperty("travelY", travelY);
    window->setProperty("glowOpacity", glowOpacity);

    // Only a strip with room holds a copy of the disc: the renderer keeps an image of the whole
    // disc for each copy.
    QQuickItem *glow = window->findChild<QQuickItem *>(QStringLiteral("glow"));
    QVERIFY(glow);
    int strips = 0;
    int discs = 0;
    QList<QQuickItem *> items = glow->childItems();
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeLast();
        items += item->childItems();
        if (item->objectName().startsWith(QLatin1String("glowStrip")) && item->width() > 0 && item->height() > 0)
            ++strips;
        if (item->inherits("QQuickRectangle") && item->property("radius").toReal() > 0)
            ++discs;
    }
    QVERIFY(strips >= 1);
    QCOMPARE(discs, strips);

    // Both ends of the drift either way, and places between them.
    const QList<QPointF> places{{-travelX, -travelY}, {travelX, travelY}, {-travelX, travelY}, {travelX, -travelY},
                                {0, 0}, {travelX / 2 + 0.3, -travelY / 3}};
    for (const QPointF &place : places) {
        window->setProperty("dx", place.x());
        window->setProperty("dy", place.y());
        window->setProperty("pieces", false);
        const QImage whole = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
        window->setProperty("pieces", true);
        const QImage pieces = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(pieces.size(), whole.size());
        QPoint at;
        const int worst = worstChannel(whole, pieces, &at);
        // The core is a fill of the disc's colour, which the raster engine may round one step of a
        // channel away from the disc's image, and the pieces draw the disc's alpha in its colour
        // where the whole disc was drawn at an opacity, which rounds differently by a further step
        // over the card's antialiased edge; a seam or an overlap between pieces would show as a
        // glow's worth (6 or more in the green channel on these cards).
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("at drift (%1, %2): a channel differs by %3 at device pixel (%4, %5)")
                                            .arg(place.x()).arg(place.y()).arg(worst).arg(at.x()).arg(at.y())));
    }
}

// The largest difference of a colour channel between two grabs of the same size, and where.
int TestDriftingGlow::worstChannel(const QImage &a, const QImage &b, QPoint *at)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x]))});
            if (d > worst) {
                worst = d;
                *at = QPoint(x, y);
            }
        }
    }
    return worst;
}

void TestDriftingGlow::interiorSamePixels_data()
{
    QTest::addColumn<QString>("cardColor");
    QTest::addColumn<qreal>("cardOpacity");
    QTest::addColumn<bool>("shown");

    QTest::newRow("dark card") << QStringLiteral("#111a22") << 1.0 << true;
    QTest::newRow("light card") << QStringLiteral("#ffffff") << 1.0 << true;
    // Faded, or of a translucent colour, the card would get the cross's colour twice.
    QTest::newRow("fading card") << QStringLiteral("#111a22") << 0.5 << false;
    QTest::newRow("translucent card") << QStringLiteral("#80111a22") << 1.0 << false;
}

// The cross over the card's inside, behind the glow and the text, against the card without it.
void TestDriftingGlow::interiorSamePixels()
{
    QFETCH(QString, cardColor);
    QFETCH(qreal, cardOpacity);
    QFETCH(bool, shown);
    QQuickWindow *window = m_window.get();
    window->setProperty("size", 380.0);
    window->setProperty("restX", -140.0);
    window->setProperty("restY", -140.0);
    window->setProperty("dx", 3.0);
    window->setProperty("dy", -2.0);
    window->setProperty("pieces", true);
    window->setProperty("cardColor", QColor(cardColor));
    window->setProperty("cardOpacity", cardOpacity);
    QQuickItem *card = window->findChild<QQuickItem *>(QStringLiteral("card"));
    QQuickItem *interior = window->findChild<QQuickItem *>(QStringLiteral("interior"));
    QVERIFY(card && interior);
    QCOMPARE(interior->isVisible(), shown);

    const QImage with = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    interior->setParentItem(nullptr);
    const QImage without = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    interior->setParentItem(card);
    interior->stackBefore(card->childItems().constFirst());
    QCOMPARE(card->childItems().constFirst(), interior);
    window->setProperty("cardColor", QColor(QStringLiteral("#111a22")));
    window->setProperty("cardOpacity", 1.0);

    QCOMPARE(with.size(), without.size());
    QPoint at;
    const int worst = worstChannel(with, without, &at);
    QVERIFY2(worst == 0, qPrintable(QStringLiteral("a channel differs by %1 at device pixel (%2, %3)")
                                        .arg(worst).arg(at.x()).arg(at.y())));
}

void TestDriftingGlow::rulesSamePixels_data()
{
    QTest::addColumn<QString>("cardColor");
    QTest::addColumn<qreal>("cardOpacity");
    QTest::addColumn<QString>("ink");
    QTest::addColumn<qreal>("strength");
    QTest::addColumn<qreal>("glowOpacity");
    QTest::addColumn<int>("lines");

    // The dashboard's hero in either theme: each rule but the one on the card's left edge is an
    // opaque line inside the border, with faint ends over it.
    QTest::newRow("dark card") << QStringLiteral("#0c101c") << 1.0 << QStringLiteral("#f3f6fb") << 0.04 << 0.06 << 11;
    QTest::newRow("light card") << QStringLiteral("#ffffff") << 1.0 << QStringLiteral("#172033") << 0.02 << 0.03 << 11;
    // Faded (the page's entrance), the rules are all the faint ink.
    QTest::newRow("fading card") << QStringLiteral("#0c101c") << 0.5 << QStringLiteral("#f3f6fb") << 0.04 << 0.06 << 0;
}

// The rules under the glow, opaque where the card is, against faint rules over it.
void TestDriftingGlow::rulesSamePixels()
{
    QFETCH(QString, cardColor);
    QFETCH(qreal, cardOpacity);
    QFETCH(QString, ink);
    QFETCH(qreal, strength);
    QFETCH(qreal, glowOpacity);
    QFETCH(int, lines);
    QQuickWindow *window = m_window.get();
    window->setProperty("size", 380.0);
    window->setProperty("restX", -140.0);
    window->setProperty("restY", -140.0);
    window->setProperty("travelX", 8.0);
    window->setProperty("travelY", 5.0);
    window->setProperty("dx", 3.0);
    window->setProperty("dy", -2.0);
    window->setProperty("glowOpacity", glowOpacity);
    window->setProperty("pieces", true);
    window->setProperty("cardColor", QColor(cardColor));
    window->setProperty("cardOpacity", cardOpacity);
    window->setProperty("ruleInk", QColor(ink));
    window->setProperty("ruleStrength", strength);
    auto restore = qScopeGuard([window] {
        window->setProperty("rules", QString());
        window->setProperty("cardColor", QColor(QStringLiteral("#111a22")));
        window->setProperty("cardOpacity", 1.0);
        window->setProperty("glowOpacity", 0.06);
    });

    window->setProperty("rules", QStringLiteral("old"));
    const QImage before = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    window->setProperty("rules", QStringLiteral("new"));
    const QImage after = window->grabWindow().convertToFormat(QImage::Format_ARGB32);

    QQuickItem *rules = window->findChild<QQuickItem *>(QStringLiteral("rules"));
    QVERIFY(rules);
    QList<QQuickItem *> drawn;
    for (QQuickItem *child : rules->childItems()) {
        if (child->inherits("QQuickRectangle"))
            drawn << child;
    }
    int opaqueLines = 0;
    for (QQuickItem *line : drawn)
        opaqueLines += line->property("color").value<QColor>().alpha() == 255;
    QCOMPARE(opaqueLines, lines);

    QCOMPARE(after.size(), before.size());
    QPoint at;
    const int worst = worstChannel(before, after, &at);
    // Under the glow, a rule differs by a product of the two faint alphas, a further step over the
    // card's antialiased corner, where the glow's alpha rounds as in samePixels; a rule missing or
    // out of place would differ by the faint ink's worth (5 or more).
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("a channel differs by %1 at device pixel (%2, %3)")
                                        .arg(worst).arg(at.x()).arg(at.y())));
}

int main(int argc, char **argv)
{
    // The renderer a host without graphics hardware draws with, whose rounding the pieces meet.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestDriftingGlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_driftingglow.moc"
