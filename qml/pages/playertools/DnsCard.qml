import QtQuick
import QtQuick.Layouts
import "../../components"
import "../networkTests.js" as Net

// The DNS resolver comparison: the system's resolver against four public ones, first-round and
// overall medians and failures, the winner marked, and advice. The program never changes DNS;
// the card says how to do it by hand and opens the Windows network settings.
ToolCard {
    id: card

    required property Item panel
    readonly property var dns: Net.asMap(panel.dns)
    readonly property var rows: Net.asList(dns.results)

    icon: "service"
    title: panel.t("Test szybkości DNS", "DNS speed test")
    desc: panel.t("Porównuje Twój obecny DNS z Cloudflare, Google, Quad9 i OpenDNS: 5 popularnych domen, 3 rundy, zapytania prosto do serwera z pominięciem pamięci podręcznej Windows. DNS wpływa na wyszukiwanie nazw (launchery, strony, początek pobierania), a nie na ping w grze.",
                  "Compares your current DNS with Cloudflare, Google, Quad9 and OpenDNS: 5 common domains, 3 rounds, queries sent straight to the server, bypassing the Windows cache. DNS affects name lookups (launchers, pages, the start of downloads), not your in-game ping.")

    Flow {
        Layout.fillWidth: true
        spacing: 8
        TintedButton {
            objectName: "dnsStart"
            visible: !card.panel.dnsRunning
            accent: true
            iconKind: "service"
            text: card.panel.t("Sprawdź DNS", "Test DNS")
            enabled: !netTools.busy
            onClicked: netTools.startDnsTest()
        }
        TintedButton {
            objectName: "dnsStop"
            visible: card.panel.dnsRunning
            danger: true
            iconKind: "close"
            text: card.panel.t("Zatrzymaj", "Stop")
            onClicked: netTools.cancel()
        }
    }

    Rectangle {
        objectName: "dnsProgress"
        Layout.fillWidth: true
        visible: card.panel.dnsRunning
        implicitHeight: 4
        radius: 2
        color: window.bgCardAlt
        Rectangle {
            height: parent.height
            radius: 2
            width: parent.width * Net.dnsProgress(card.dns)
            color: window.neonCyan
        }
    }

    Paragraph {
        visible: card.dns.state === "failed"
        color: window.dangerText
        text: card.panel.t("Windows nie pozwolił uruchomić pomiaru DNS na tym komputerze.", "Windows did not allow a DNS measurement on this PC.")
    }
    Paragraph {
        visible: card.dns.state === "cancelled"
        text: card.panel.t("Test przerwany. Liczby dotyczą tylko wykonanych zapytań, więc nie ma oceny.", "Test stopped. The numbers cover only the queries made, so there is no verdict.")
    }

    ColumnLayout {
        objectName: "dnsTable"
        Layout.fillWidth: true
        spacing: 6
        visible: card.rows.length > 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            LayoutRepeater {
                model: [card.panel.t("Serwer", "Server"), card.panel.t("Pierwsze", "First"), card.panel.t("Mediana", "Median"),
                        card.panel.t("Błędy", "Failures")]
                Text {
                    Layout.fillWidth: index === 0
                    Layout.preferredWidth: index === 0 ? -1 : 64
                    horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                    text: modelData
                    textFormat: Text.PlainText
                    color: window.textSecondary
                    font.pixelSize: 11
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: window.borderSubtle
        }
        LayoutRepeater {
            model: card.rows
            RowLayout {
                id: dnsRow
                objectName: "dnsRow-" + index
                readonly property bool best: Net.dnsBest(card.dns, modelData, index)
                Layout.fillWidth: true
                spacing: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        objectName: "dnsName"
                        Layout.fillWidth: true
                        text: Net.dnsRowName(window.lang, card.dns, modelData, index)
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        font.bold: dnsRow.best
                        color: dnsRow.best ? window.neonGreenText : window.textPrimary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: Net.dnsAddress(window.lang, modelData)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 10
                        color: window.textSecondary
                    }
                }
                Text {
                    Layout.preferredWidth: 64
                    horizontalAlignment: Text.AlignRight
                    text: Net.ms(Net.asMap(modelData).firstMs)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: window.textSecondary
                }
                Text {
                    Layout.preferredWidth: 64
                    horizontalAlignment: Text.AlignRight
                    text: Net.ms(Net.asMap(modelData).medianMs)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: window.textPrimary
                }
                Text {
                    Layout.preferredWidth: 64
                    horizontalAlignment: Text.AlignRight
                    text: Net.dnsFailures(modelData)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Net.dnsHasFailures(modelData) ? window.warningText : window.textSecondary
                }
            }
        }
    }

    Banner {
        objectName: "dnsAdvice"
        readonly property var info: card.dns.state === "done" ? Net.dnsAdvice(window.lang, card.dns) : null
        visible: info !== null
        tint: info ? card.panel.colour(info.tint) : window.neonCyan
        icon: info ? info.icon : "info"
        text: info ? info.text : ""
    }

    Paragraph {
        font.pixelSize: 11
        text: card.panel.t("Pacefire nie zmienia DNS. Żeby to zrobić samemu: Ustawienia → Sieć i Internet → Wi-Fi lub Ethernet → właściwości sieci → Przypisanie serwera DNS → Edytuj → Ręcznie, a następnie wpisz adres z tabeli.",
                           "Pacefire does not change DNS. To do it yourself: Settings → Network & internet → Wi-Fi or Ethernet → network properties → DNS server assignment → Edit → Manual, then enter an address from the table.")
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        TintedButton {
            objectName: "dnsSettings"
            iconKind: "gear"
            text: card.panel.t("Otwórz ustawienia sieci", "Open network settings")
            onClicked: Qt.openUrlExternally("ms-settings:network-status")
        }
    }
    Paragraph {
        font.pixelSize: 11
        color: window.textSecondary
        text: card.panel.t("Serwery przechowują popularne domeny w swojej pamięci, więc wynik pokazuje typową odpowiedź, a nie pierwsze w historii wyszukanie. Kolumna „Pierwsze” to mediana z rundy 1, zanim test powtórzy te same domeny. Test używa zwykłego DNS przez UDP, także gdy Windows lub przeglądarka korzysta z DNS przez HTTPS.",
                           "Servers keep popular domains in their own cache, so the result shows a typical answer, not a first-ever lookup. The \"First\" column is the median of round 1, before the test repeats the same domains. The test uses plain DNS over UDP, even when Windows or a browser uses DNS over HTTPS.")
    }
}
