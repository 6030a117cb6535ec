import QtQuick

// Holds a card's glows, which reach past its edges, clipped to the card, so that the card itself
// need not clip. Qt Quick's software renderer (the one a host without graphics hardware draws
// with) loses the clip of an item that clips inside another clipping item once the outer one lies
// wholly outside the clip around it (a card scrolled out of its page's view) and something inside
// it moves, as a switch of language or theme makes it do: the card's buttons, which clip their own
// content, were then drawn over the window's header. So within a page no clip holds another.
Item {
    anchors.fill: parent
    clip: true
}
