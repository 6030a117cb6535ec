// The layout inspector on small windows that each hold one fault (or none): what it reports,
// and what it leaves alone because a user sees nothing wrong there. Also the allow-list's file
// format.

#include "tests/support/LayoutAllowList.h"
#include "tests/support/LayoutInspector.h"
#include "tests/support/LayoutSweep.h"
#include "tests/support/OpacityWatch.h"

#include <QQmlComponent>
#include <QQmlIncubationController>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestLayoutInspector : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void hoverUnderDialog();
    void strayDrawing();
    void sweepJudgesHoverAtAFrame();
    void finishTransitions();
    void opacityWatch();
    void opacityWatchClear();
    void opacityWatchBuilding();
    void allowList();

private:
    std::unique_ptr<QQuickWindow> show(const QByteArray &body);
    QQmlEngine m_engine;
};

namespace {

// A power-plan button and its confirmation, closed, whose backdrop takes the pointer's hover or
// lets it through.
QByteArray planDialog(bool backdropHovers)
{
    return QByteArray(R"(
        Rectangle { x: 20; y: 20; width: 120; height: 34; color: "#30d080"
            Text { anchors.centerIn: parent; text: "Power plan" }
            MouseArea { id: planButton; objectName: "planButton"; anchors.fill: parent; hoverEnabled: true } }
        Rectangle { id: planConfirm; objectName: "planConfirm"; anchors.fill: parent; z: 200; visible: false; color: "#b0000000"
            MouseArea { anchors.fill: parent; hoverEnabled: )") + (backdropHovers ? "true" : "false") + R"( }
            Rectangle { anchors.centerIn: parent; width: 200; height: 100; color: "#202830"
                Text { anchors.centerIn: parent; text: "Switch the power plan?"; color: "white" } } })";
}

// Hovers the button, then opens the confirmation under the pointer, which stands still.
void openUnderPointer(QQuickWindow *window, QQuickItem *button)
{
    QTest::mouseMove(window, QPoint(10, 10));
    QTest::mouseMove(window, QPoint(60, 37));
    QTRY_VERIFY(button->property("containsMouse").toBool());
    window->findChild<QQuickItem *>(QStringLiteral("planConfirm"))->setVisible(true);
}

QStringList kindsAndNames(const QList<LayoutFinding> &findings)
{
    QStringList out;
    for (const LayoutFinding &finding : findings)
        out << finding.kind + QLatin1Char(' ') + finding.path.section(QLatin1Char('/'), -1);
    return out;
}

// Asks the window for a frame and waits for it.
class FrameStepper
{
public:
    explicit FrameStepper(QQuickWindow *window)
        : m_window(window)
        , m_frames(window, &QQuickWindow::frameSwapped)
    {
    }

    bool next() const
    {
        const qsizetype before = m_frames.size();
        m_window->update();
        return QTest::qWaitFor([&] { return m_frames.size() > before; });
    }

private:
    QQuickWindow *m_window;
    QSignalSpy m_frames;
};

} // namespace

std::unique_ptr<QQuickWindow> TestLayoutInspector::show(const QByteArray &body)
{
    QQmlComponent component(&m_engine);
    // A light window: Qt's default black text shows on it. The rows that need the program's
    // dark ground draw it themselves.
    component.setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport QtQuick.Layouts\nimport \"qrc:/qt/qml/Pacefire/components\"\n"
                      "ApplicationWindow { width: 400; height: 300; visible: true; color: \"#f0f2f4\"\n"
                          + body + "\n}",
                      QUrl(QStringLiteral("qrc:/fixture/Fixture.qml")));
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window)
        qWarning() << component.errors();
    std::unique_ptr<QQuickWindow> owned(window);
    if (window && !QTest::qWaitForWindowExposed(window))
        qWarning("the fixture's window was never exposed");
    return owned;
}

void TestLayoutInspector::findings_data()
{
    QTest::addColumn<QByteArray>("body");
    // "kind name" of each finding, name being the last segment of its path.
    QTest::addColumn<QStringList>("expected");

    const QString button = QStringLiteral(R"(
        Rectangle { anchors.fill: parent; color: "#101418" }
        Rectangle { id: frame; x: 20; y: 20; width: 120; height: 34; radius: 9; %1
            Text { id: label; anchors.centerIn: parent; text: "Restore"; color: "%2"; font.pixelSize: 12; font.bold: true }
            MouseArea { id: press; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } })");

    QTest::newRow("a unit alone at the start of a line")
        << QByteArray(R"(Text { id: countdown; width: head.advanceWidth + 4; wrapMode: Text.WordWrap; text: "Reverting in 15 s"
                           TextMetrics { id: head; font: countdown.font; text: "Reverting in 15" } })")
        << QStringList{QStringLiteral("split countdown:Text")};
    QTest::newRow("white lettering on a light ground")
        << QByteArray(R"(Rectangle { width: 200; height: 60; color: "#f4f6f8"; Text { id: pace; x: 10; y: 10; text: "PACE"; color: "white"; font.pixelSize: 19 } })")
        << QStringList{QStringLiteral("unseen pace:Text")};
    // The logo as the sidebar showed it, lettering and all: its white "PACE" vanishes on the
    // light theme's white sidebar and shows on the dark one; its emblem alone shows on both.
    const QString logo = QStringLiteral(R"(
        Rectangle { width: 200; height: 80; color: "%1"
            Image { id: logo; x: 20; y: 19; width: 42; height: 42; source: "qrc:/qt/qml/Pacefire/logo.png"
                    sourceSize.width: 84; sourceSize.height: 84; fillMode: Image.PreserveAspectFit; %2 } })");
    const QString emblemOnly = QStringLiteral("sourceClipRect: Qt.rect(17, 7, 46, 46)");
    QTest::newRow("a logo's white lettering on the light sidebar")
        << logo.arg(QStringLiteral("#ffffff"), QString()).toUtf8() << QStringList{QStringLiteral("unseen logo:Image")};
    QTest::newRow("a logo's white lettering on the dark sidebar") << logo.arg(QStringLiteral("#060911"), QString()).toUtf8() << QStringList();
    QTest::newRow("the logo's emblem on the light sidebar") << logo.arg(QStringLiteral("#ffffff"), emblemOnly).toUtf8() << QStringList();
    QTest::newRow("the logo's emblem on the dark sidebar") << logo.arg(QStringLiteral("#060911"), emblemOnly).toUtf8() << QStringList();
    QTest::newRow("text that fits, a button that shows") << button.arg(QStringLiteral("color: \"#30d080\""), QStringLiteral("#06140d")).toUtf8() << QStringList();
    QTest::newRow("elided text")
        << QByteArray(R"(Text { id: title; width: 60; text: "Your PC will restart immediately"; elide: Text.ElideRight })")
        << QStringList{QStringLiteral("elided title:Text")};
    QTest::newRow("text cut after its last line")
        << QByteArray(R"(Text { id: note; width: 80; wrapMode: Text.WordWrap; maximumLineCount: 1; text: "one two three four five six" })")
        << QStringList{QStringLiteral("elided note:Text")};
    QTest::newRow("text cut by its clip")
        << QByteArray(R"(Item { width: 50; height: 30; clip: true; Text { id: detail; text: "min 18 · max 18 ms · replies 1/1" } })")
        << QStringList{QStringLiteral("cut detail:Text")};
    QTest::newRow("text beyond its box")
        << QByteArray(R"(Rectangle { x: 10; y: 10; width: 100; height: 30; color: "#d0d8e0"
                           Text { id: path; x: 6; y: 6; text: "C:/Users/gamer/AppData/Roaming/Pacefire/settings.ini.bad" } })")
        << QStringList{QStringLiteral("cut path:Text")};
    // A drive's size text in a card's row, whose width the row gives it short of what it needs:
    // it runs into the card's padding, up to its edge. Where the track beside it gives way, it
    // keeps its text inside the padding; a text in a positioned item of its own may stand in it.
    const QString driveCard = QStringLiteral(R"(
        Rectangle { x: 10; y: 10; width: 250; height: 40; color: "#202830"
            ColumnLayout { anchors.fill: parent; anchors.margins: 10
                RowLayout { Layout.fillWidth: true; spacing: 6
                    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 7; color: "#405060" }
                    Text { id: size; %1; text: "361.5 / 931.5 GB · 570.0 GB wolne"; color: "#c0c8d0"; font.pixelSize: 10 } } }
            Item { x: 2; y: 2; width: 40; height: 12
                Text { anchors.left: parent.left; text: "CPU"; color: "#c0c8d0"; font.pixelSize: 9 } } })");
    QTest::newRow("a card's text run into its padding")
        << driveCard.arg(QStringLiteral("Layout.preferredWidth: implicitWidth - 6")).toUtf8() << QStringList{QStringLiteral("cut size:Text")};
    QTest::newRow("a card's text inside its padding")
        << driveCard.arg(QStringLiteral("Layout.preferredWidth: implicitWidth")).toUtf8()
        << QStringList();
    QTest::newRow("text beyond the window")
        << QByteArray(R"(Text { id: band; x: 360; y: 10; text: "download" })") << QStringList{QStringLiteral("cut band:Text")};
    // A card's action row as a layout nested in the card's column left it, never arranged: its
    // buttons where nothing placed them, the second over the first's label, and the list's toggle
    // of no width, its label centred on the row's start.
    QTest::newRow("a row of buttons never arranged")
        << QByteArray(R"qml(Rectangle { x: 10; y: 10; width: 360; height: 60; color: "#202830"; border.width: 1; border.color: "#405060"
                             Item { id: actions; x: 62; y: 14; width: 280; height: 34
                                 Rectangle { id: restore; width: 150; height: 34; radius: 10; color: "#30d0f0"
                                     Text { id: restoreLabel; anchors.centerIn: parent; text: "Restore changes"; color: "#06140d"; font.bold: true } }
                                 Rectangle { id: dismiss; width: 74; height: 34; radius: 10; color: "#202830"; border.width: 1; border.color: "#506070"
                                     Text { anchors.centerIn: parent; text: "Dismiss"; color: "#c0c8d0" } }
                                 Rectangle { id: toggle; width: 0; height: 0
                                     Text { id: toggleLabel; anchors.centerIn: parent; text: "Show changes (5)"; color: "#30d0f0" } } } })qml")
        << QStringList{QStringLiteral("unseen restoreLabel:Text"), QStringLiteral("cut toggleLabel:Text")};
    QTest::newRow("text over text")
        << QByteArray(R"(Item { Text { id: header; x: 10; y: 10; text: "Benchmark completed" }
                                Text { id: link; x: 40; y: 12; text: "Open report" } })")
        << QStringList{QStringLiteral("overlap link:Text")};
    // A card's badge placed over the second line of its description, as a nested layout that
    // measured the description on one line placed it; below the text, it is no fault. A shape
    // that takes in the whole text, or an overlay of another box, lies over it on purpose.
    const QString badgeCard = QStringLiteral(R"(
        Rectangle { x: 10; y: 10; width: 260; height: 90; color: "#202830"
            Text { id: desc; x: 12; y: 12; width: 200; wrapMode: Text.Wrap; color: "#c0c8d0"; font.pixelSize: 11
                   text: "Moved to Windows & downloads, with a backup and Undo." }
            Rectangle { id: badge; x: 12; y: %1; width: 120; height: 20; radius: 6; color: "#3030d080"
                Text { anchors.centerIn: parent; text: "Windows & downloads"; color: "#30d080"; font.pixelSize: 9 } } })");
    QTest::newRow("a badge over a card's text")
        << badgeCard.arg(QStringLiteral("desc.y + desc.contentHeight - 5")).toUtf8() << QStringList{QStringLiteral("overlap badge:Rectangle")};
    QTest::newRow("a badge below a card's text")
        << badgeCard.arg(QStringLiteral("desc.y + desc.contentHeight + 3")).toUtf8() << QStringList();
    QTest::newRow("a highlight over the whole text")
        << QByteArray(R"(Rectangle { x: 10; y: 10; width: 260; height: 60; color: "#202830"
                             Text { x: 12; y: 12; text: "Selected row"; color: "#c0c8d0" }
                             Rectangle { x: 6; y: 6; width: 120; height: 30; color: "#2030d0f0"; border.width: 1; border.color: "#30d0f0" } })")
        << QStringList();
    QTest::newRow("an overlay of its own over a card's text")
        << QByteArray(R"(Rectangle { x: 10; y: 10; width: 260; height: 60; color: "#202830"
                             Text { x: 12; y: 12; text: "Hard restore"; color: "#c0c8d0" } }
                         Rectangle { x: 60; y: 16; width: 200; height: 50; color: "#101418"
                             Text { x: 10; y: 10; text: "Toast"; color: "white" } })")
        << QStringList();
    QTest::newRow("texts side by side")
        << QByteArray(R"(Row { spacing: 8; Text { text: "Benchmark completed" } Text { text: "Open report" } })") << QStringList();
    QTest::newRow("a card drawn between two texts")
        << QByteArray(R"(Text { x: 10; y: 10; text: "a page behind the dialog" }
                          Rectangle { x: 0; y: 0; width: 300; height: 60; color: "#202830"
                              Text { x: 12; y: 12; text: "the dialog's question"; color: "white" } })")
        << QStringList();
    QTest::newRow("a transparent fill with a gradient")
        << button.arg(QStringLiteral("color: \"transparent\"; gradient: Gradient { GradientStop { position: 0; color: \"#30d0f0\" } GradientStop { position: 1; color: \"#30d080\" } }"),
                      QStringLiteral("#06140d")).toUtf8()
        << QStringList{QStringLiteral("unseen press:MouseArea")};
    QTest::newRow("the gradient alone")
        << button.arg(QStringLiteral("gradient: Gradient { GradientStop { position: 0; color: \"#30d0f0\" } GradientStop { position: 1; color: \"#30d080\" } }"),
                      QStringLiteral("#06140d")).toUtf8()
        << QStringList();
    // A rounded gradient is drawn by a picture laid over a rectangle that fills nothing itself.
    QTest::newRow("a gradient picture for a fill")
        << button.arg(QStringLiteral("color: \"transparent\"; GradientFill { colors: [\"#30d0f0\", \"#30d080\"] }"), QStringLiteral("#06140d"))
               .toUtf8()
        << QStringList();
    QTest::newRow("a label as dark as what lies behind it")
        << button.arg(QStringLiteral("color: \"transparent\""), QStringLiteral("#1a2026")).toUtf8() << QStringList{QStringLiteral("unseen press:MouseArea")};
    // A MouseArea switched off by its own `enabled` (which shadows the item's) takes no click:
    // the chip it lies on is drawn faint on purpose. Switched on, the same faint label is a fault.
    const QString faintChip = QStringLiteral(R"(
        Rectangle { x: 20; y: 20; width: 120; height: 30; radius: 8; color: "#e4e8ec"; opacity: 0.45
            Text { anchors.centerIn: parent; text: "Show overlay"; color: "#4c6077" }
            MouseArea { id: chipArea; anchors.fill: parent; enabled: %1; hoverEnabled: true; cursorShape: Qt.PointingHandCursor } })");
    QTest::newRow("a switched-off mouse area is no control") << faintChip.arg(QStringLiteral("false")).toUtf8() << QStringList();
    QTest::newRow("a faint chip that takes clicks")
        << faintChip.arg(QStringLiteral("true")).toUtf8() << QStringList{QStringLiteral("unseen chipArea:MouseArea")};
    // A row whose bold title is scrolled above the fold and whose faint description still shows
    // is judged once it is scrolled into view; wholly in view, its title carries it.
    const QString planRow = QStringLiteral(R"(
        Flickable { y: 20; width: 300; height: 60; clip: true; contentHeight: 60 + %1; contentY: %1
            Rectangle { width: 300; height: 60; color: "#ffffff"
                Column { x: 10; y: 8; spacing: 4
                    Text { text: "Hardcore"; color: "#172033"; font.pixelSize: 14; font.bold: true }
                    Text { text: "The same reversible processes, with more of them"; color: "#b0bcd0"; font.pixelSize: 11 } }
                MouseArea { id: planArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor } } })");
    QTest::newRow("a control scrolled partly away") << planRow.arg(24).toUtf8() << QStringList();
    QTest::newRow("a control in view with a title that shows") << planRow.arg(0).toUtf8() << QStringList();
    // A deselected card's check box: its thin border, dimmed with the card's content and drawn
    // across two pixel rows at a fractional position, still shows where the box is.
    QTest::newRow("a dimmed check box's thin border")
        << QByteArray(R"(Rectangle { anchors.fill: parent; color: "#0c101c"
                           Item { x: 30.5; y: 30.5; width: 200; height: 40; opacity: 0.55
                               Rectangle { id: box; x: 10; y: 8; width: 24; height: 24; radius: 7; color: "transparent"
                                   border.width: 1.5; border.color: "#2c3a56"
                                   MouseArea { id: boxArea; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } } } })")
        << QStringList();
    QTest::newRow("a check box partly scrolled away")
        << QByteArray(R"(Rectangle { anchors.fill: parent; color: "#0c101c"
                           Flickable { x: 20; y: 40; width: 200; height: 60; clip: true; contentHeight: 64; contentY: 4
                               Rectangle { x: 10; y: 0; width: 24; height: 24; radius: 7; color: "transparent"
                                   border.width: 1.5; border.color: "#1e273c"
                                   MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor } } } })")
        << QStringList();
    // A dimmed check box at the top of a list, its top edge a pixel above the header that cuts
    // the view (within the slack that counts it wholly in view): its top border is hidden, and
    // its other three sides show where it is. The same box drawn in its ground's colour shows
    // nothing, cut or not.
    const QString cutBox = QStringLiteral(R"(
        Rectangle { anchors.fill: parent; color: "#0c101c"
            Rectangle { width: parent.width; height: 40; color: "#060911" }
            Flickable { x: 20; y: 40; width: 200; height: 60; clip: true; contentHeight: 61; contentY: 1
                Item { width: 200; height: 40; opacity: 0.55
                    Rectangle { x: 10; y: 0; width: 24; height: 24; radius: 7; color: "transparent"
                        border.width: 1; border.color: "%1"
                        MouseArea { id: cutArea; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } } } } })");
    QTest::newRow("a dimmed check box whose view cuts its top border") << cutBox.arg(QStringLiteral("#2c3a56")).toUtf8() << QStringList();
    QTest::newRow("a check box in its ground's colour, its top cut by its view")
        << cutBox.arg(QStringLiteral("#0c101c")).toUtf8() << QStringList{QStringLiteral("unseen cutArea:MouseArea")};
    QTest::newRow("a control with nothing drawn")
        << QByteArray(R"(Item { x: 40; y: 40; width: 60; height: 30; MouseArea { id: blank; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } })")
        << QStringList{QStringLiteral("unseen blank:MouseArea")};
    QTest::newRow("a control under a dialog's backdrop is not reachable")
        << (button.arg(QStringLiteral("color: \"transparent\""), QStringLiteral("#1a2026"))
            + QStringLiteral(R"( Rectangle { anchors.fill: parent; color: "#d0000000"; MouseArea { anchors.fill: parent } })")).toUtf8()
        << QStringList();
    QTest::newRow("a control beyond the window")
        << QByteArray(R"(Rectangle { id: chip; x: 350; y: 10; width: 80; height: 30; color: "#30d080"
                           MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor } })")
        << QStringList{QStringLiteral("outside MouseArea")};
    QTest::newRow("text scrolled out of view is the user's choice")
        << QByteArray(R"(Flickable { width: 200; height: 100; clip: true; contentHeight: 400; contentY: 15
                           Column { Repeater { model: 20; Rectangle { width: 200; height: 20; color: "#202830"
                               Text { text: "row " + index; color: "white" } } } } })")
        << QStringList();
    QTest::newRow("a list that ends at the fold with nothing to show it goes on")
        << QByteArray(R"(Flickable { id: list; width: 200; height: 100; clip: true; contentHeight: 200
                           Column { spacing: 0; Repeater { model: 10; Text { height: 20; text: "entry " + index } } } })")
        << QStringList{QStringLiteral("noScrollCue list:Flickable")};
    QTest::newRow("a list that fades out at the fold")
        << QByteArray(R"(Flickable { id: faded; width: 200; height: 100; clip: true; contentHeight: 200
                           Column { Repeater { model: 10; Text { height: 20; text: "entry " + index } } }
                           Rectangle { parent: faded; anchors.bottom: parent.bottom; width: parent.width; height: 28
                               gradient: Gradient { GradientStop { position: 0; color: "#00f0f2f4" } GradientStop { position: 1; color: "#f0f2f4" } } } })")
        << QStringList();
    QTest::newRow("a list with a scroll bar")
        << QByteArray(R"(Flickable { width: 200; height: 100; clip: true; contentHeight: 200
                           ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                           Column { Repeater { model: 10; Text { height: 20; text: "entry " + index } } } })")
        << QStringList();
    QTest::newRow("a row whose items cannot take its width")
        << QByteArray(R"(RowLayout { width: 390; spacing: 12
                           Rectangle { Layout.preferredWidth: 36; Layout.preferredHeight: 36; color: "#c04050" }
                           ColumnLayout { Layout.fillWidth: true; spacing: 2
                               Text { text: "Reset to defaults" }
                               Text { text: "Clear all app settings" } }
                           Rectangle { id: resetButton; Layout.preferredWidth: 110; Layout.preferredHeight: 36; color: "#c04050" } })")
        << QStringList{QStringLiteral("gap ColumnLayout")};
    QTest::newRow("a row whose texts fill it")
        << QByteArray(R"(RowLayout { width: 390; spacing: 12
                           Rectangle { Layout.preferredWidth: 36; Layout.preferredHeight: 36; color: "#c04050" }
                           ColumnLayout { Layout.fillWidth: true; spacing: 2
                               Text { Layout.fillWidth: true; text: "Reset to defaults" }
                               Text { Layout.fillWidth: true; text: "Clear all app settings" } }
                           Rectangle { Layout.preferredWidth: 110; Layout.preferredHeight: 36; color: "#c04050" } })")
        << QStringList();
    QTest::newRow("a button that kept its width when its label grew")
        << QByteArray(R"(Rectangle { x: 20; y: 20; width: label.implicitWidth + 2; height: 32; radius: 8; color: "#3030d080"; border.width: 1; border.color: "#30d080"
                           Text { id: label; anchors.centerIn: parent; text: "Sprawdź"; font.bold: true }
                           MouseArea { id: check; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } })")
        << QStringList{QStringLiteral("cramped check:MouseArea")};
    QTest::newRow("a gradient button that kept its width when its label grew")
        << QByteArray(R"(Rectangle { x: 20; y: 20; width: label.implicitWidth + 2; height: 32; radius: 8; color: "transparent"
                           GradientFill { colors: ["#30d0f0", "#30d080"] }
                           Text { id: label; anchors.centerIn: parent; text: "Sprawdź"; font.bold: true }
                           MouseArea { id: check; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } })")
        << QStringList{QStringLiteral("cramped check:MouseArea")};
    // The window stands 200 px beyond the screen's left edge: the button under it is out of reach,
    // the one further right is not.
    QTest::newRow("a button beyond the screen's edge")
        << QByteArray(R"(x: -200
                          Rectangle { anchors.fill: parent; color: "#101418" }
                          Repeater { model: [20, 260]
                              Rectangle { required property int modelData; x: modelData; y: 20; width: 120; height: 34; radius: 9; color: "#30d080"
                                  Text { anchors.centerIn: parent; text: "Restore"; color: "#101418"; font.pixelSize: 12; font.bold: true }
                                  MouseArea { objectName: "restore" + parent.modelData; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } } })")
        << QStringList{QStringLiteral("offScreen restore20:MouseArea")};
    QTest::newRow("a close glyph in its round frame")
        << QByteArray(R"(Rectangle { x: 20; y: 20; width: 18; height: 18; radius: 9; color: "#3030d080"; border.width: 1; border.color: "#30d080"
                           Text { anchors.centerIn: parent; text: "×"; font.pixelSize: 16 }
                           MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor } })")
        << QStringList();
    QTest::newRow("a check box's label beside its indicator")
        << QByteArray(R"(CheckBox { id: option; x: 20; y: 20; width: 300; checked: true; text: "Also turn off game capture"
                           indicator: Rectangle { x: option.leftPadding; y: option.topPadding + 2; implicitWidth: 18; implicitHeight: 18
                               color: "#d0e0f0"; Text { anchors.centerIn: parent; text: "✓" } }
                           contentItem: Text { leftPadding: option.indicator.width + 10; text: option.text; wrapMode: Text.WordWrap } })")
        << QStringList();
    // A control the keyboard's focus is on, with its ring just outside its edge: seen; cut away by
    // the button's own clip, or drawn in the colour of the ground around it, nothing shows where
    // the focus is. It lies away from the window's corner, where a frame of more pixels than the
    // window's geometry counts (a scaled screen) would still meet it.
    const QString focused = QStringLiteral(R"(
        Rectangle { anchors.fill: parent; color: "#101418" }
        Rectangle { x: 240; y: 200; width: 120; height: 34; radius: 9; color: "#30d080"; %1
            Text { anchors.centerIn: parent; text: "Restore"; color: "#06140d"; font.pixelSize: 12; font.bold: true }
            MouseArea { id: press; anchors.fill: parent; cursorShape: Qt.PointingHandCursor; activeFocusOnTab: true
                Component.onCompleted: forceActiveFocus()
                Rectangle { anchors.fill: parent; anchors.margins: -3; radius: 12; color: "transparent"; border.width: 2
                            border.color: "%2"; visible: press.activeFocus } } })");
    QTest::newRow("a focused control with its ring") << focused.arg(QString(), QStringLiteral("#7fb6ff")).toUtf8() << QStringList();
    QTest::newRow("a focused control whose clip cuts its ring away")
        << focused.arg(QStringLiteral("clip: true"), QStringLiteral("#7fb6ff")).toUtf8() << QStringList{QStringLiteral("focusUnseen press:MouseArea")};
    QTest::newRow("a focused control whose ring has the ground's colour")
        << focused.arg(QString(), QStringLiteral("#101418")).toUtf8() << QStringList{QStringLiteral("focusUnseen press:MouseArea")};
    QTest::newRow("a tooltip over an open dialog")
        << QByteArray(R"(Rectangle { id: owner; x: 20; y: 20; width: 80; height: 30; color: "#30d080"
                           property bool tipShown: false
                           Timer { running: true; interval: 1; onTriggered: owner.tipShown = true }
                           Text { anchors.centerIn: parent; text: "Power plan" }
                           ToolTip.visible: tipShown; ToolTip.delay: 0; ToolTip.text: "Switches the power plan" }
                          Rectangle { id: planConfirm; anchors.fill: parent; z: 200; color: "#b0000000"
                              MouseArea { anchors.fill: parent; hoverEnabled: true }
                              Rectangle { anchors.centerIn: parent; width: 300; height: 200; color: "#202830"
                                  Text { anchors.centerIn: parent; text: "Switch the power plan?"; color: "white" } } })")
        << QStringList{QStringLiteral("overDialog PopupItem")};
}

void TestLayoutInspector::findings()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const auto window = show(body);
    QVERIFY(window);
    // The keyboard's focus is the active window's.
    if (body.contains("forceActiveFocus")) {
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // A tooltip opens on its own time: wait for it, as a user does, before inspecting.
    if (body.contains("ToolTip"))
        QTRY_VERIFY(!kindsAndNames(LayoutInspector::inspect(window.get())).filter(QStringLiteral("overDialog")).isEmpty());
    const QList<LayoutFinding> found = LayoutInspector::inspect(window.get());
    QStringList lines;
    for (const LayoutFinding &finding : found)
        lines << finding.line();
    QVERIFY2(kindsAndNames(found) == expected, qPrintable(lines.join(QLatin1Char('\n'))));
    // The keyboard's drive asks about the focus alone, on the frame as the window renders it.
    if (body.contains("forceActiveFocus"))
        QCOMPARE(kindsAndNames(LayoutInspector::inspectFocus(window.get())), expected.filter(QStringLiteral("focusUnseen")));
}

// A dialog whose backdrop lets the pointer's hover through leaves the control under the pointer
// hovered, and with it its tooltip; a backdrop that takes the hover leaves nothing hovered.
// A frame that shows a control where its clips hide it (as Qt Quick's software renderer drew the
// buttons of a card scrolled above its page's view over the header, after a switch of language)
// is judged against the same scene drawn afresh: the control drawn astray is a finding, though its
// item lies where it should; the frame the window draws afresh has none.
void TestLayoutInspector::strayDrawing()
{
    auto window = show(R"(
        Text { x: 10; y: 10; text: "Restore points" }
        ScrollView { y: 100; width: parent.width; height: 200; clip: true; contentWidth: availableWidth; contentHeight: 800
            Component.onCompleted: contentItem.contentY = 100
            Item { width: 400; height: 800
                Rectangle { x: 10; y: 10; width: 380; height: 80; color: "#d0d4d8"
                    Row { x: 10; y: 20; spacing: 10
                        Rectangle { objectName: "soft"; width: 120; height: 34; color: "#30c0d0"
                            Text { anchors.centerIn: parent; text: "Soft restore" }
                            MouseArea { id: softPress; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } }
                        Rectangle { width: 120; height: 34; color: "#f0d060"
                            Text { anchors.centerIn: parent; text: "Hard restore" }
                            MouseArea { id: hardPress; anchors.fill: parent; cursorShape: Qt.PointingHandCursor } } } }
                Rectangle { x: 20; y: 120; width: 300; height: 50; color: "#e09040" } } })");
    QVERIFY(window);
    auto strays = [&window](const QImage &frame) {
        return kindsAndNames(LayoutInspector::inspect(window.get(), frame)).filter(QStringLiteral("beyondClip"));
    };
    const QImage frame = window->grabWindow();
    QCOMPARE(strays(frame), QStringList());
    // The soft button drawn where it lies, above the view, over the header.
    auto *soft = window->findChild<QQuickItem *>(QStringLiteral("soft"));
    QVERIFY(soft);
    QImage astray = frame;
    QPainter(&astray).fillRect(soft->mapRectToScene(QRectF(0, 0, soft->width(), soft->height())), QColor(0x30c0d0));
    QCOMPARE(strays(astray), QStringList{QStringLiteral("beyondClip softPress:MouseArea")});
}

void TestLayoutInspector::hoverUnderDialog()
{
    for (const bool backdropHovers : {false, true}) {
        const auto window = show(planDialog(backdropHovers));
        QVERIFY(window);
        auto *button = window->findChild<QQuickItem *>(QStringLiteral("planButton"));
        openUnderPointer(window.get(), button);
        // The window tells the items under a pointer that stood still on its next frame.
        window->update();
        if (backdropHovers) {
            QTRY_VERIFY(!button->property("containsMouse").toBool());
            QCOMPARE(kindsAndNames(LayoutInspector::inspect(window.get())), QStringList());
        } else {
            QTest::qWait(0);
            window->grabWindow();
            QCOMPARE(kindsAndNames(LayoutInspector::inspect(window.get())),
                     QStringList{QStringLiteral("hoverUnderDialog planButton:MouseArea")});
        }
    }
}

// A dialog that opens under a still pointer takes its hover only at the window's next frame, and a
// grab of the window (the drive's screenshot) takes the changes as drawn: the sweep lets the
// window draw a frame before it judges the hover, so a backdrop that takes the hover leaves
// nothing hovered and one that lets it through fails.
void TestLayoutInspector::sweepJudgesHoverAtAFrame()
{
    for (const bool backdropHovers : {true, false}) {
        // The shell's look, which the sweep switches.
        const auto window = show(R"(property string lang: "en"; property string theme: "dark"
                                    property bool themeSwitching: false
                                   )" + planDialog(backdropHovers));
        QVERIFY(window);
        auto *button = window->findChild<QQuickItem *>(QStringLiteral("planButton"));
        openUnderPointer(window.get(), button);
        window->grabWindow();
        const QStringList lines = LayoutSweep::inspectEveryLook(
            window.get(), QStringLiteral("plan-confirm-%1").arg(backdropHovers ? "taken" : "through"));
        const QStringList hover = lines.filter(QStringLiteral("hoverUnderDialog"));
        if (backdropHovers) {
            QVERIFY2(hover.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
            QVERIFY(!button->property("containsMouse").toBool());
        } else {
            QVERIFY2(!hover.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
            QVERIFY2(hover.filter(QStringLiteral("planButton")).size() == hover.size(), qPrintable(hover.join(QLatin1Char('\n'))));
        }
    }
}

// A dialog coming in, a toast sliding down and a page entry are judged where they end: the
// inspector brings them there at once, and the bindings that started them still hold.
void TestLayoutInspector::finishTransitions()
{
    const auto window = show(R"(
        property bool shown: false
        Rectangle { id: dialog; objectName: "dialog"; width: 100; height: 60; color: "#202830"
            opacity: shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 60000 } } }
        Rectangle { id: toast; objectName: "toast"; width: 100; height: 40; color: "#202830"; anchors.top: parent.top
            anchors.topMargin: shown ? 16 : -56
            Behavior on anchors.topMargin { NumberAnimation { duration: 60000; easing.type: Easing.OutBack } } }
        Rectangle { objectName: "card"; width: 100; height: 40; color: "#202830"
            NumberAnimation on x { from: 0; to: 120; duration: 60000 } }
        Rectangle { objectName: "spinner"; width: 10; height: 10
            RotationAnimation on rotation { from: 0; to: 360; duration: 60000; loops: Animation.Infinite } })");
    QVERIFY(window);
    window->setProperty("shown", true);
    auto *dialog = window->findChild<QQuickItem *>(QStringLiteral("dialog"));
    auto *toast = window->findChild<QQuickItem *>(QStringLiteral("toast"));
    auto *card = window->findChild<QQuickItem *>(QStringLiteral("card"));
    auto *spinner = window->findChild<QQuickItem *>(QStringLiteral("spinner"));
    QTRY_VERIFY(dialog->opacity() > 0 && card->x() > 0);
    QCOMPARE(LayoutInspector::finishTransitions(window.get()), 3);
    QCOMPARE(dialog->opacity(), 1.0);
    QCOMPARE(toast->y(), 16.0);
    QCOMPARE(card->x(), 120.0);
    QVERIFY(spinner->rotation() < 360);
    QCOMPARE(LayoutInspector::finishTransitions(window.get()), 0);
    window->setProperty("shown", false);
    QTRY_VERIFY(dialog->opacity() < 1);
    QCOMPARE(LayoutInspector::finishTransitions(window.get()), 2);
    QCOMPARE(dialog->opacity(), 0.0);
    QCOMPARE(toast->y(), -56.0);
}

// An item drawn at 1 in the frame after one a hair below it is reported, once; one that comes to 1
// from further away, or that was hidden in between, is not.
void TestLayoutInspector::opacityWatch()
{
    const auto window = show(R"(
        Rectangle { objectName: "fadedIn"; width: 100; height: 40; color: "#202830" }
        Rectangle { objectName: "farAway"; y: 50; width: 100; height: 40; color: "#202830" }
        Rectangle { objectName: "hidden"; y: 100; width: 100; height: 40; color: "#202830" })");
    QVERIFY(window);
    QStringList reports;
    OpacityWatch watch(window.get(), [&reports](const QString &report) { reports << report; });
    const FrameStepper stepper(window.get());
    const auto nextFrame = [&stepper] { return stepper.next(); };
    auto *fadedIn = window->findChild<QQuickItem *>(QStringLiteral("fadedIn"));
    auto *farAway = window->findChild<QQuickItem *>(QStringLiteral("farAway"));
    auto *hidden = window->findChild<QQuickItem *>(QStringLiteral("hidden"));
    fadedIn->setOpacity(0.999994);
    farAway->setOpacity(0.99);
    hidden->setOpacity(0.9995);
    QVERIFY(nextFrame());
    hidden->setVisible(false);
    QVERIFY(nextFrame());
    for (QQuickItem *item : {fadedIn, farAway, hidden}) {
        item->setVisible(true);
        item->setOpacity(1);
    }
    QVERIFY(nextFrame());
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.constFirst().contains(QLatin1String("fadedIn")) && reports.constFirst().contains(QLatin1String("0.999994")),
             qPrintable(reports.constFirst()));
    fadedIn->setOpacity(0.9999);
    QVERIFY(nextFrame());
    fadedIn->setOpacity(1);
    QVERIFY(nextFrame());
    QCOMPARE(reports.size(), 1);
}

// An item shown at opacity 0 with something drawn in it is reported from the first frame that
// shows it when nothing under way can change it, and only the outermost of such items; one with
// something under way on it or above it (an entrance held back, a staggered share of one, a
// behaviour or a state's transition on its way) is not, however many frames go by. A spinner
// above an item says nothing about it, nor does a behaviour that has reached its value; one
// hidden at 0 or with nothing drawn in it is fine.
void TestLayoutInspector::opacityWatchClear()
{
    // The waits under way last an hour: the frames all come while they wait.
    const auto window = show(R"(
        Item {
            objectName: "clearParent"
            opacity: 0
            Rectangle { objectName: "clearChild"; width: 100; height: 20; color: "#202830" }
        }
        Rectangle { objectName: "hiddenAtZero"; y: 25; width: 100; height: 20; color: "#202830"; opacity: 0; visible: opacity > 0 }
        Item { objectName: "nothingDrawn"; opacity: 0; Item { width: 100; height: 20 } }
        Rectangle {
            objectName: "heldBack"; y: 50; width: 100; height: 20; color: "#202830"; opacity: 0
            SequentialAnimation on opacity { PauseAnimation { duration: 3600000 } NumberAnimation { to: 1 } }
        }
        Item {
            property real entry: 0
            NumberAnimation on entry { from: 0; to: 1; duration: 3600000 }
            Rectangle { objectName: "staggered"; y: 75; width: 100; height: 20; color: "#202830"; opacity: Math.max(0, 3 * parent.entry - 1) }
        }
        Rectangle {
            objectName: "behaving"; y: 100; width: 100; height: 20; color: "#202830"
            property real fade: 0
            opacity: fade
            Behavior on fade { SequentialAnimation { PauseAnimation { duration: 3600000 } NumberAnimation {} } }
            Component.onCompleted: fade = 1
        }
        Item {
            id: switcher
            property bool on: false
            states: State { name: "on"; when: switcher.on; PropertyChanges { target: switched; opacity: 1 } }
            transitions: Transition { SequentialAnimation { PauseAnimation { duration: 3600000 } NumberAnimation { property: "opacity" } } }
            Rectangle { id: switched; objectName: "switched"; y: 125; width: 100; height: 20; color: "#202830"; opacity: 0 }
            Component.onCompleted: on = true
        }
        Item {
            RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
            Rectangle { objectName: "underSpinner"; y: 150; width: 100; height: 20; color: "#202830"; opacity: 0 }
        }
        Rectangle {
            objectName: "colourDone"; y: 175; width: 100; height: 20; color: "#202830"; opacity: 0
            Behavior on color { ColorAnimation { duration: 1 } }
            Component.onCompleted: color = "#304050"
        })");
    QVERIFY(window);
    QStringList reports;
    OpacityWatch watch(window.get(), [&reports](const QString &report) { reports << report; });
    const FrameStepper stepper(window.get());
    QVERIFY(stepper.next());
    const QString first = reports.join(QLatin1Char('\n'));
    QVERIFY2(first.contains(QLatin1String("clearParent")) && !first.contains(QLatin1String("clearChild")), qPrintable(first));
    // More frames than a wait of any length in frames would allow. The colour's behaviour is done
    // within them: given its colour by name, it holds it as a colour.
    for (int frame = 0; frame < 60; ++frame)
        QVERIFY(stepper.next());
    const QString all = reports.join(QLatin1Char('\n'));
    QCOMPARE(reports.size(), 3);
    QVERIFY2(all.contains(QLatin1String("underSpinner")) && all.contains(QLatin1String("colourDone")), qPrintable(all));
    for (const char *name : {"heldBack", "staggered", "behaving", "switched"})
        QCOMPARE(window->findChild<QQuickItem *>(QLatin1String(name))->opacity(), 0.0);
}

namespace {

// Builds what the engine creates asynchronously one smallest step at a time, when told to.
class StepByStep : public QQmlIncubationController
{
public:
    void step() { incubateFor(0); }
};

} // namespace

// A page the window builds in slices while it shows it: a repeater's card is in the window with
// its literal values (a flash at opacity 0) before its bindings run, the flash's `visible:
// opacity > 0` among them. While the loader is still building, such an item is not reported,
// however many frames come before the creation goes on; once built, the flash is hidden.
void TestLayoutInspector::opacityWatchBuilding()
{
    QQmlEngine engine;
    StepByStep builder;
    engine.setIncubationController(&builder);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Window {
            width: 200; height: 300; visible: true
            Loader {
                objectName: "slot"
                anchors.fill: parent
                asynchronous: true
                sourceComponent: Column {
                    Repeater {
                        model: 8
                        Rectangle {
                            width: 100; height: 20; color: "#202830"
                            property string status: index % 2 ? "done" : ""
                            property color tint: status === "done" ? "green" : "grey"
                            Rectangle { objectName: "flash"; anchors.fill: parent; color: parent.tint; opacity: 0; visible: opacity > 0 }
                        }
                    }
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/fixture/Building.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QStringList reports;
    OpacityWatch watch(window.get(), [&reports](const QString &report) { reports << report; });
    const FrameStepper stepper(window.get());
    auto *slot = window->findChild<QQuickItem *>(QStringLiteral("slot"));
    // The repeater's cards are the column's children, not its objects.
    const auto flashShownAtZero = [slot] {
        const QList<QQuickItem *> column = slot->childItems();
        return std::any_of(column.cbegin(), column.cend(), [](const QQuickItem *page) {
            const QList<QQuickItem *> cards = page->childItems();
            return std::any_of(cards.cbegin(), cards.cend(), [](const QQuickItem *card) {
                const QList<QQuickItem *> inCard = card->childItems();
                return std::any_of(inCard.cbegin(), inCard.cend(), [](const QQuickItem *flash) {
                    return flash->objectName() == QLatin1String("flash") && flash->isVisible() && flash->opacity() == 0;
                });
            });
        });
    };
    bool seen = false;
    for (int steps = 0; slot->property("status").toInt() != 1 /* Loader.Ready */; ++steps) {
        QVERIFY2(steps < 10000, "the loader never finished");
        builder.step();
        if (!seen && flashShownAtZero()) {
            seen = true;
            // A starved machine: frames come, the creation does not go on.
            for (int frame = 0; frame < 60; ++frame)
                QVERIFY(stepper.next());
        }
    }
    QVERIFY2(seen, "no step showed a card before its bindings ran");
    QVERIFY(stepper.next());
    QVERIFY(!flashShownAtZero());
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char('\n'))));
}

void TestLayoutInspector::allowList()
{
    const LayoutAllowList list = LayoutAllowList::fromText(QStringLiteral(
        "# comment\n"
        "\n"
        "elided */restorePointCard/pointName:Text -- a restore point's name is outside text, cut at 280 px\n"
        "cut */bandLabel:Text\n"
        "blurred */x -- no such kind\n"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.errors().size(), 2);
    QVERIFY(list.errors().at(0).contains(QLatin1String("line 4")));
    QVERIFY(list.allows({QStringLiteral("elided"), QStringLiteral("mainRow/recoveryRoot/restorePointCard/pointName:Text"), {}, {}}));
    QVERIFY(!list.allows({QStringLiteral("cut"), QStringLiteral("mainRow/recoveryRoot/restorePointCard/pointName:Text"), {}, {}}));
    QVERIFY(!list.allows({QStringLiteral("elided"), QStringLiteral("mainRow/restorePointCard/pointName:Text/more"), {}, {}}));
    // The shared file is read whole: every entry has its kind, its pattern and its reason.
    QCOMPARE(LayoutAllowList::shared().errors(), QStringList());
}

QTEST_MAIN(TestLayoutInspector)
#include "tst_layoutinspector.moc"
