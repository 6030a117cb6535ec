#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QQuickItem;
class QQuickWindow;

// One fault of what a window shows, as the layout inspector reports it.
struct LayoutFinding
{
    // "elided": a text cut with an ellipsis or at its last line; "cut": a text drawn beyond
    // what its clip, its box or the window shows; "overlap": a text drawn over another, or a shape of its card (a badge, a pill) over it;
    // "split": a wrapped text with a number at the end of one line and its unit alone at the
    // start of the next; "unseen": a text as good as invisible against what lies behind it,
    // or a control that takes clicks but whose label or fill cannot be seen; "cramped": a framed
    // button whose label leaves it no room at a side; "gap": a row or column layout that pushes
    // its items apart with room none of them takes; "outside":
    // a control beyond the window or its clip; "beyondClip": a control the frame shows where its
    // clips hide it, as a frame drawn afresh does not; "offScreen": a control the window shows beyond the
    // part of the screen the window may use (off the screen's edge or under its taskbar);
    // "noScrollCue": a scroll area that hides content
    // past its edge with nothing to show that it scrolls; "overDialog": a tooltip or popup over
    // an open dialog; "hoverUnderDialog": an item under an open dialog that still takes the
    // pointer's hover, so its tooltip and hover look stay over the dialog; "focusUnseen": the
    // control the keyboard's focus is on shows nothing of it (no ring, or one that cannot be told
    // from what lies around it).
    QString kind;
    // The item's place in the window: the names of its ancestors (object name, else id, else
    // the QML type of a document) from the window's root down to the item's own type.
    QString path;
    // What the item shows: its text, or the texts of a control's labels.
    QString text;
    // What was measured.
    QString detail;

    QString line() const;
};

// Walks the visible item tree of a window and reports what a user would find wrong with the
// layout: cut and overlapping text, controls that cannot be seen, items outside the window or
// their clip, hidden scrolled content with no cue, tooltips and popups over an open dialog, a
// keyboard focus that does not show.
// Contrast is measured on the rendered frame, so a fill that Qt draws as nothing counts as
// nothing whatever its properties say.
namespace LayoutInspector {

// Brings every transition running in the window (a fade, a slide, a page coming in; not the
// looping decorations) to its end at once, as if its time had passed, without handling any
// event. Returns how many it finished.
int finishTransitions(QQuickWindow *window);
// How many transitions run on the item or on an item above it: what may move it still.
int transitionsMoving(QQuickItem *item);

// Renders the window (polishing its layouts first) and inspects what it shows.
QList<LayoutFinding> inspect(QQuickWindow *window);
// Only whether the control the keyboard's focus is on shows it: cheap enough for every press of Tab.
QList<LayoutFinding> inspectFocus(QQuickWindow *window);
// Inspects the window's items against a frame already rendered from them.
QList<LayoutFinding> inspect(QQuickWindow *window, const QImage &frame);

// The item's path as findings give it.
QString pathOf(const QQuickItem *item);

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor &a, const QColor &b);

} // namespace LayoutInspector
