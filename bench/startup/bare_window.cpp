// The floor of the start-up and idle benchmarks: a bare Qt Quick window of the main window's size
// with the same Qt Quick Controls style and nothing else. With PACEFIRE_BENCH_DOT=1 an 8 px dot
// steps every 40 ms, as the main window's ambient clock does: the cost of the least a frame can
// draw. With PACEFIRE_BENCH_DOT=5 the five spots the dashboard moves step every 40 ms instead, on
// the same pulse (2000 ms each way, in-out sine) and in the same places: the hero card's two
// glows drifting inside its clipped rounded rectangle, and its two and the live figures' one 5 px
// dot breathing: what the focused dashboard's frame must draw. With PACEFIRE_BENCH_DOT=6 the same
// five spots, and beside them 10,000 items held as the main window holds the pages it builds
// ahead: in a stack layout, under a child that is not the current one (cards with text and an
// area that follows the pointer). The difference to the five spots alone is what a page built
// ahead costs each frame while it is not shown.

#include "StartupProbe.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    StartupProbe::arm([] { QCoreApplication::quit(); });
    QQmlApplicationEngine engine;
    const int dot = qEnvironmentVariableIntValue("PACEFIRE_BENCH_DOT");
    engine.rootContext()->setContextProperty(QStringLiteral("stepDot"), dot == 1);
    engine.rootContext()->setContextProperty(QStringLiteral("fiveSpots"), dot == 5 || dot == 6);
    engine.rootContext()->setContextProperty(QStringLiteral("hiddenPage"), dot == 6);
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Layouts
        ApplicationWindow {
            id: win
            width: 1100; height: 680; visible: true; title: "Bare"
            Label { anchors.centerIn: parent; text: "Bare"; font.pixelSize: 32 }
            Rectangle {
                id: dot
                x: 40; y: 40; width: 8; height: 8; radius: 4
                color: "#39ff88"
                visible: stepDot
            }
            Timer {
                interval: 40; repeat: true; running: stepDot
                onTriggered: dot.x = dot.x === 40 ? 41 : 40
            }
            property real pulse: 0
            readonly property real drift: 2 * Math.PI * pulse
            Timer {
                interval: 40; repeat: true; running: fiveSpots
                property real start: Date.now()
                onTriggered: {
                    const t = ((Date.now() - start) % 4000) / 2000
                    const f = t <= 1 ? t : 2 - t
                    win.pulse = -(Math.cos(Math.PI * f) - 1) / 2
                }
            }
            Rectangle {
                id: hero
                visible: fiveSpots
                x: 296; y: 134; width: 780; height: 230; radius: 22
                color: "#111a22"; border.width: 1; border.color: "#1e2a36"
                clip: true
                Rectangle {
                    x: Math.round(-140 + 8 * Math.sin(win.drift)); y: Math.round(-140 + 5 * Math.cos(win.drift))
                    width: 380; height: 380; radius: 190; color: "#39ff88"; opacity: 0.06
                }
                Rectangle {
                    x: Math.round(hero.width - 160 + 6 * Math.cos(win.drift))
                    y: Math.round(hero.height - 160 + 4 * Math.sin(win.drift))
                    width: 350; height: 350; radius: 175; color: "#22d3ee"; opacity: 0.05
                }
                Repeater {
                    model: 2
                    Rectangle {
                        x: 40 + index * 600; y: 30; width: 5; height: 5; radius: 2.5; color: "#39ff88"
                        opacity: 0.5 + 0.5 * win.pulse
                    }
                }
            }
            StackLayout {
                anchors.fill: parent
                currentIndex: 0
                Item {}
                Flow {
                    Repeater {
                        model: hiddenPage ? 2500 : 0
                        Rectangle {
                            required property int index
                            width: 20; height: 8; radius: 3; color: "#223344"
                            Text { text: parent.index; font.pixelSize: 6; color: "white" }
                            Rectangle { width: 4; height: 4; color: "#ff4466" }
                            MouseArea { width: 2; height: 2; hoverEnabled: true }
                        }
                    }
                }
            }
            Rectangle {
                visible: fiveSpots
                x: 320; y: 420; width: 5; height: 5; radius: 2.5; color: "#39ff88"
                opacity: 0.5 + 0.5 * win.pulse
            }
        }
    )");
    return QApplication::exec();
}
