#include "app/PressHoverRefresh.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// A press opens a dialog over the control it hit: the control gives up its hover, even when a
// layout had moved it under a still pointer just before.
class TestPressHoverRefresh : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlMovedUnderAStillPointerLosesHoverToADialog();
    void clicksAndDoubleClicksStayWhole();

private:
    QQuickItem *item(const char *name) const { return m_window->findChild<QQuickItem *>(QLatin1String(name)); }
    bool hovered(const char *name) const { return item(name)->property("containsMouse").toBool(); }
    // Waits until the window has drawn a frame after this call.
    bool drawsAFrame();

    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TestPressHoverRefresh::init()
{
    m_engine = new QQmlEngine;
    QQmlComponent component(m_engine);
    // A spacer above a button in a column, and a dialog's backdrop the button's click shows.
    component.setData(R"(
        import QtQuick
        Window {
            id: win
            width: 300; height: 300
            Column {
                Rectangle { objectName: "spacer"; width: 300; height: 80 }
                Rectangle {
                    width: 300; height: 40
                    MouseArea {
                        objectName: "button"; anchors.fill: parent; hoverEnabled: true
                        property int clicks: 0
                        property int doubleClicks: 0
                        onClicked: {
                            ++clicks
                            if (win.opensDialog)
                                backdrop.visible = true
                        }
                        onDoubleClicked: ++doubleClicks
                    }
                }
            }
            property bool opensDialog: true
            MouseArea { id: backdrop; objectName: "backdrop"; anchors.fill: parent; hoverEnabled: true; visible: false }
        })", QUrl());
    m_window = qobject_cast<QQuickWindow *>(component.create());
    QVERIFY2(m_window, qPrintable(component.errorString()));
    new PressHoverRefresh(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestPressHoverRefresh::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete m_engine;
    m_engine = nullptr;
}

bool TestPressHoverRefresh::drawsAFrame()
{
    QSignalSpy swapped(m_window, &QQuickWindow::frameSwapped);
    m_window->update();
    return swapped.wait(10000);
}

void TestPressHoverRefresh::controlMovedUnderAStillPointerLosesHoverToADialog()
{
    // The pointer rests on the spacer; the spacer shrinks and the button comes under it.
    const QPoint still(150, 60);
    QTest::mouseMove(m_window, still);
    QTRY_VERIFY(!hovered("button"));
    item("spacer")->setHeight(40);
    QTRY_COMPARE(item("button")->mapToScene(QPointF(0, 0)).y(), 40.0);
    QVERIFY(drawsAFrame());
    QVERIFY(drawsAFrame());

    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, still);
    QTRY_VERIFY(item("backdrop")->isVisible());
    // The window hands the hover on at the next frame it draws.
    QVERIFY(drawsAFrame());
    QVERIFY(hovered("backdrop"));
    QVERIFY(!hovered("button"));

    // Once the dialog goes and the pointer moves away, nothing is left hovered.
    item("backdrop")->setVisible(false);
    QTest::mouseMove(m_window, QPoint(150, 200));
    QTRY_VERIFY(!hovered("backdrop"));
    QVERIFY(drawsAFrame());
    QVERIFY(!hovered("button"));
}

void TestPressHoverRefresh::clicksAndDoubleClicksStayWhole()
{
    m_window->setProperty("opensDialog", false);
    const QPoint onButton(150, 100);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, onButton);
    QCOMPARE(item("button")->property("clicks").toInt(), 1);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, onButton);
    QCOMPARE(item("button")->property("doubleClicks").toInt(), 1);
    QVERIFY(hovered("button"));
}

QTEST_MAIN(TestPressHoverRefresh)
#include "tst_presshoverrefresh.moc"
