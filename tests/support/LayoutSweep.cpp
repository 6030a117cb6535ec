#include "LayoutSweep.h"

#include "tests/support/LayoutAllowList.h"
#include "tests/support/LayoutInspector.h"
#include "tests/support/Patience.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>

namespace LayoutSweep {

namespace {

void showLook(QQuickWindow *window, const QString &lang, const QString &theme)
{
    window->setProperty("lang", lang);
    // As the shell's own theme switch does: colours change at once, with no blend.
    window->setProperty("themeSwitching", true);
    window->setProperty("theme", theme);
    window->setProperty("themeSwitching", false);
}

QString other(const QString &value, const QString &one, const QString &two)
{
    return value == one ? two : one;
}

bool aboutDialogs(const LayoutFinding &finding)
{
    return finding.kind == QLatin1String("overDialog") || finding.kind == QLatin1String("hoverUnderDialog");
}

// An item that draws something of its own.
QQuickItem *drawingItem(QQuickItem *item)
{
    if (item->flags() & QQuickItem::ItemHasContents)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = drawingItem(child))
            return found;
    }
    return nullptr;
}

// Lets the program run until the window has drawn a whole frame begun after now (or the patience
// is out). The window hands the hover on at a frame only when an item has changed since the last
// one, and a grab of the window (a screenshot, a look inspected) takes the changes as drawn: one
// item is asked to repaint, which changes nothing that shows.
void waitForFrame(QQuickWindow *window, const QElapsedTimer &patience)
{
    if (QQuickItem *item = drawingItem(window->contentItem()))
        item->update();
    QEventLoop loop;
    bool begun = false;
    QObject::connect(window, &QQuickWindow::afterAnimating, &loop, [&begun] { begun = true; });
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&begun, &loop] {
        if (begun)
            loop.quit();
    }, Qt::QueuedConnection);
    QTimer::singleShot(qMax<qint64>(0, kPatienceMs - patience.elapsed()), &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
}

// Whether a popup (a tooltip, a dialog) under the item is fading in or out. A popup is not an
// item: its popup item, in the window's overlay, is.
bool popupInTransition(const QQuickItem *item)
{
    if (item->inherits("QQuickPopupItem")) {
        for (const QObject *up = item->parent(); up; up = up->parent()) {
            if (up->inherits("QQuickPopup"))
                return up->property("visible").toBool() && !up->property("opened").toBool();
        }
    }
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [](const QQuickItem *child) { return popupInTransition(child); });
}

// Qt hands the pointer's hover on under a still pointer only when the window begins its next
// frame: until then a dialog that has just opened leaves the control under the pointer hovered,
// with its tooltip and hover look. When the window shows that, the program is let run until it
// has begun a frame since, and until the tooltips that frame opens or closes have faded in or
// out; what stays after that is what the user sees.
void settleHover(QQuickWindow *window)
{
    QElapsedTimer patience;
    patience.start();
    waitForFrame(window, patience);
    while (popupInTransition(window->contentItem()) && patience.elapsed() < kPatienceMs)
        waitForFrame(window, patience);
}

} // namespace

QStringList inspectEveryLook(QQuickWindow *window, const QString &state)
{
    static QSet<QString> reported;
    static QSet<QString> inspected;
    QStringList lines;
    // A drive that shoots a state on every poll while it lasts has it inspected once.
    if (inspected.contains(state) || qEnvironmentVariable("PACEFIRE_LAYOUT_INSPECTOR") == QLatin1String("off"))
        return lines;
    inspected.insert(state);
    const LayoutAllowList &allowed = LayoutAllowList::shared();
    for (const QString &error : allowed.errors()) {
        if (!reported.contains(error)) {
            reported.insert(error);
            lines << error;
        }
    }
    const QString lang = window->property("lang").toString();
    const QString theme = window->property("theme").toString();
    const QString otherLang = other(lang, QStringLiteral("pl"), QStringLiteral("en"));
    const QString otherTheme = other(theme, QStringLiteral("dark"), QStringLiteral("light"));
    // With PACEFIRE_SCREENSHOT_LOOKS set too, each look is saved beside the drive's screenshot.
    const QString shots = qEnvironmentVariableIsSet("PACEFIRE_SCREENSHOT_LOOKS") ? qEnvironmentVariable("PACEFIRE_SCREENSHOT_DIR") : QString();
    const QList<std::pair<QString, QString>> looks = {
        {lang, theme}, {otherLang, theme}, {otherLang, otherTheme}, {lang, otherTheme}};
    bool settled = false;
    for (qsizetype l = 0; l < looks.size(); ++l) {
        const auto &[lookLang, lookTheme] = looks.at(l);
        showLook(window, lookLang, lookTheme);
        const QString look = lookLang + QLatin1Char('/') + lookTheme;
        // A switch or the layout it causes may start transitions of its own (a width that
        // glides): what is judged is where they end.
        LayoutInspector::finishTransitions(window);
        QImage frame = window->grabWindow();
        if (LayoutInspector::finishTransitions(window) > 0)
            frame = window->grabWindow();
        QList<LayoutFinding> findings = LayoutInspector::inspect(window, frame);
        if (!settled && std::any_of(findings.cbegin(), findings.cend(), aboutDialogs)) {
            // Judged again, from the first look, at a frame of the window's own.
            settled = true;
            settleHover(window);
            l = -1;
            continue;
        }
        settled = true;
        if (!shots.isEmpty())
            frame.save(QStringLiteral("%1/%2@%3-%4.png").arg(shots, state, lookLang, lookTheme));
        for (const LayoutFinding &finding : std::as_const(findings)) {
            if (allowed.allows(finding))
                continue;
            const QString key = look + QLatin1Char(' ') + finding.kind + QLatin1Char(' ') + finding.path;
            if (reported.contains(key))
                continue;
            reported.insert(key);
            lines << QStringLiteral("layout (%1 at %2): %3").arg(look, state, finding.line());
        }
    }
    // The last look has the drive's language: putting the theme back moves nothing, so what the
    // next click aims at is where it was.
    showLook(window, lang, theme);
    LayoutInspector::finishTransitions(window);
    return lines;
}

} // namespace LayoutSweep
