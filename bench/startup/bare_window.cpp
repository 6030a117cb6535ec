// The floor of the start-up benchmark: a bare Qt Quick window with the same Qt Quick Controls
// style and nothing else.

#include "StartupProbe.h"

#include <QApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    StartupProbe::arm([] { QCoreApplication::quit(); });
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 1280; height: 800; visible: true; title: "Bare"
            Label { anchors.centerIn: parent; text: "Bare"; font.pixelSize: 32 }
        }
    )");
    return QApplication::exec();
}
