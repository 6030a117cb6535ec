import QtQuick

// Placeholder until this page lands.
PagePlaceholder {
    titleKey: "title.autoClicker"
}
