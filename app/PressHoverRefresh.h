#pragma once

#include <QObject>

class QQuickWindow;

// Brings a Qt Quick window's hover up to date at the point of every mouse press, before the press
// is delivered.
//
// Qt Quick re-reads the hover only when the pointer moves or at a frame where something changed,
// and it does so before that frame lays its items out: a control a layout has just moved under a
// still pointer is not hovered as far as the window knows until something changes again. A press
// on it marks its MouseArea hovered all the same, so when the press opens a dialog over it, the
// window hands the hover to the dialog's backdrop without telling the control it lost it, and the
// control keeps its hover look (and its tooltip) under the dialog and after it. A move to the
// press's own point, delivered just before the press, lets the window see what is under the
// pointer at that moment.
class PressHoverRefresh : public QObject
{
    Q_OBJECT

public:
    explicit PressHoverRefresh(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow *m_window;
    bool m_passing = false;
};
