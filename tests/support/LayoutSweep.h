#pragma once

#include <QString>
#include <QStringList>

class QQuickWindow;

// The layout inspector run over what the program's window shows now, in both languages and
// both themes: the shell's language and theme are switched in the window alone (the services
// and the settings never hear of it), each look is rendered and inspected, and the window is
// put back as it was. No event is handled meanwhile, so the program stands still while it is
// looked at: a drive that watches a sequence of states misses none. (One exception: a window
// that shows a control hovered, or a tooltip, under an open dialog is first let draw a frame, as
// the pointer's hover moves only then, and its tooltips end their fades.) Transitions under way (a
// dialog fading in, a page sliding in) are first brought to their end, so the state is judged
// as the user sees it once it has come in. Findings the shared allow-list names are left out.
namespace LayoutSweep {

// One line per finding, naming the look and the state ("pl/light at booster-08-benchmark");
// a finding already reported by this process in the same look is not repeated, and a state
// already inspected under this name is not inspected again. PACEFIRE_LAYOUT_INSPECTOR=off leaves
// every state alone (to measure what the inspection costs a drive).
QStringList inspectEveryLook(QQuickWindow *window, const QString &state);

} // namespace LayoutSweep
