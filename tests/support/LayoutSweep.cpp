#include "LayoutSweep.h"

#include "tests/support/LayoutAllowList.h"
#include "tests/support/LayoutInspector.h"

#include <QImage>
#include <QQuickWindow>
#include <QSet>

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

// Findings written to the drive's output as notes instead of failing it: faults the window still
// shows and that are yet to be mended, each with what is wrong. A drive that failed on them would
// hide every other finding; PACEFIRE_LAYOUT_INSPECTOR=strict fails on these too. Labels that
// stand out less than 3:1 from their control's fill are many (most of them in the light theme,
// where the accent colours are pale): they wait for the palette to be reworked.
const LayoutAllowList &unmended()
{
    static const LayoutAllowList list = LayoutAllowList::fromText(QStringLiteral(R"(
unseen * -- a label or glyph below the contrast it needs against the palette's fills
overDialog * -- Qt hands hover on under a still pointer only at the next frame it draws, which a busy machine may not have drawn when the drive shoots; and a modal popup still lets hover through to the controls under it
hoverUnderDialog * -- the same: hover is handed on at the next frame, and modal popups let it through
)"));
    return list;
}

bool failsDrive(const LayoutFinding &finding)
{
    return !unmended().allows(finding) || qEnvironmentVariable("PACEFIRE_LAYOUT_INSPECTOR") == QLatin1String("strict");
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
    for (const auto &[lookLang, lookTheme] : looks) {
        showLook(window, lookLang, lookTheme);
        const QString look = lookLang + QLatin1Char('/') + lookTheme;
        // A switch or the layout it causes may start transitions of its own (a width that
        // glides): what is judged is where they end.
        LayoutInspector::finishTransitions(window);
        QImage frame = window->grabWindow();
        if (LayoutInspector::finishTransitions(window) > 0)
            frame = window->grabWindow();
        if (!shots.isEmpty())
            frame.save(QStringLiteral("%1/%2@%3-%4.png").arg(shots, state, lookLang, lookTheme));
        for (const LayoutFinding &finding : LayoutInspector::inspect(window, frame)) {
            if (allowed.allows(finding))
                continue;
            const QString key = look + QLatin1Char(' ') + finding.kind + QLatin1Char(' ') + finding.path;
            if (reported.contains(key))
                continue;
            reported.insert(key);
            const QString line = QStringLiteral("layout (%1 at %2): %3").arg(look, state, finding.line());
            if (failsDrive(finding))
                lines << line;
            else
                qInfo("NOTE: %s", qPrintable(line));
        }
    }
    // The last look has the drive's language: putting the theme back moves nothing, so what the
    // next click aims at is where it was.
    showLook(window, lang, theme);
    LayoutInspector::finishTransitions(window);
    return lines;
}

} // namespace LayoutSweep
