// The floor of the start-up and idle benchmarks: a bare Qt Quick window of the main window's size
// with the same Qt Quick Controls style and nothing else. With PACEFIRE_BENCH_DOT=1 an 8 px dot
// steps every 40 ms, as the main window's ambient clock does: the cost of the least a frame can
// draw.

#include "StartupProbe.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    StartupProbe::arm([] { QCoreApplication::quit(); });
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("stepDot"), qEnvironmentVariableIntValue("PACEFIRE_BENCH_DOT") == 1);
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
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
        }
    )");
    return QApplication::exec();
}
