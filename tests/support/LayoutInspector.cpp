#include "LayoutInspector.h"

#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJSValue>
#include <QSet>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

QString LayoutFinding::line() const
{
    QString out = QStringLiteral("%1 %2").arg(kind, path);
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(text);
    return out + QStringLiteral(": ") + detail;
}

namespace LayoutInspector {

namespace {

// A pixel of slack: text boxes and item edges fall on fractional positions.
constexpr qreal kSlack = 1.0;
// The contrast a control's label needs against what lies behind it (WCAG's figure for large
// text and for the parts of a control a user must see to operate it).
constexpr double kLabelContrast = 3.0;
// Below this any text is as good as invisible: faint captions stay well above it.
constexpr double kTextContrast = 1.5;
// A pixel counts as drawn differently when a channel differs by more than this (a fraction of a
// pixel's move shifts an edge's blend by less), and a control as drawn where its clips hide it
// when more pixels than this differ there.
constexpr int kRedrawTolerance = 40;
constexpr int kStrayPixels = 16;

// What is known of each visible item, in the order Qt Quick paints them.
struct Node
{
    QQuickItem *item = nullptr;
    int parent = -1;
    int paint = 0;
    qreal opacity = 1;
    QRectF rect;
    // What the clips above the item let through.
    QRectF view;
    // The same, except in the directions a scroll area above it scrolls: content there is
    // scrolled away, not cut.
    QRectF hard;
    // The nearest scroll area above the item, or -1.
    int flickable = -1;
};

struct Popup
{
    QQuickItem *item = nullptr;
    bool modal = false;
    bool toolTip = false;
};

const QRectF kUnbounded(-1e7, -1e7, 2e7, 2e7);

bool isA(const QObject *object, const char *className)
{
    return object && object->inherits(className);
}

QString typeName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    static const QRegularExpression generated(QStringLiteral("_QML(TYPE)?_\\d+.*$"));
    name.remove(generated);
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

// The id the item has in the document that declares it, or in the one that uses it.
QString idOf(const QQuickItem *item)
{
    for (QQmlContext *context = qmlContext(item); context; context = context->parentContext()) {
        const QString id = context->nameForObject(item);
        // The name may be a property of the context's object (a window's activeFocusControl, a
        // popup's contentItem), which names the item only for the moment.
        const QObject *owner = context->contextObject();
        const bool property = owner && owner->metaObject()->indexOfProperty(id.toLatin1()) >= 0
            && owner->property(id.toLatin1()).value<QObject *>() == item;
        if (!id.isEmpty() && !property)
            return id;
        if (context->parentContext() == qmlEngine(item)->rootContext())
            break;
    }
    return {};
}

bool isBasicType(const QObject *object)
{
    // A type of Qt itself (not a document of ours) names nothing worth a segment.
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.startsWith(QLatin1String("QQuick")) || name.startsWith(QLatin1String("QQml"));
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.size() > 80)
        text = text.left(79) + QChar(0x2026);
    return text;
}

QColor colourOf(const QObject *object, const char *property = "color")
{
    return object->property(property).value<QColor>();
}

// What a rectangle is filled with: its colour, or where it draws none, the gradient a picture of
// its own lays over it (qml/components/GradientFill): the first colour of that gradient, as
// opaque as the faintest of them.
QColor fillOf(const QQuickItem *item)
{
    const QColor own = colourOf(item);
    if (own.alpha() > 0)
        return own;
    for (const QQuickItem *child : item->childItems()) {
        if (child->objectName() != QLatin1String("gradientFill") || !child->isVisible())
            continue;
        const QVariant held = child->property("colors");
        const QVariantList colours =
            held.metaType() == QMetaType::fromType<QJSValue>() ? held.value<QJSValue>().toVariant().toList() : held.toList();
        if (colours.isEmpty())
            break;
        QColor first = colours.constFirst().value<QColor>();
        qreal alpha = 1;
        for (const QVariant &colour : colours)
            alpha = qMin(alpha, colour.value<QColor>().alphaF());
        first.setAlphaF(alpha);
        return first;
    }
    return own;
}

// A rectangle's gradient is a value of the engine (a Gradient object or a preset's name).
bool hasGradient(const QQuickItem *item)
{
    const QJSValue gradient = item->property("gradient").value<QJSValue>();
    return !gradient.isUndefined() && !gradient.isNull();
}

// Whether the item takes input: a MouseArea's own `enabled` property shadows the item's (it
// turns the area off without disabling the item), so both are read.
bool enabled(const QQuickItem *item)
{
    return item->isEnabled() && item->property("enabled").toBool();
}

bool isText(const QQuickItem *item)
{
    return isA(item, "QQuickText");
}

QString textOf(const QQuickItem *item)
{
    return item->property("text").toString().trimmed();
}

// A channel's share of the luminance, for each of its 256 values: the inspector weighs every
// pixel of a label's box.
double channel(int value)
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[i] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[qBound(0, value, 255)];
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

QColor blend(const QColor &over, qreal alpha, const QColor &under)
{
    const auto mix = [alpha](int a, int b) { return qBound(0, qRound(a * alpha + b * (1 - alpha)), 255); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// The colour most of an area of the frame has, among the pixels `counts` accepts: what lies
// behind a label, or a control's fill. Invalid when the accepted pixels are fewer than `least`
// of the area.
QColor dominantColour(const QImage &frame, const QRect &area, const std::function<bool(QRgb)> &counts = {}, double least = 0)
{
    const QRect inFrame = area.intersected(frame.rect());
    if (inFrame.isEmpty())
        return {};
    QHash<int, int> bins;
    QHash<int, std::array<qint64, 3>> sums;
    int accepted = 0;
    int sampled = 0;
    // A large area is sampled on a grid: a few thousand pixels tell its colour as well as all.
    const int step = qMax(1, int(std::sqrt(double(inFrame.width()) * inFrame.height() / 2000.0)));
    for (int y = inFrame.top(); y <= inFrame.bottom(); y += step) {
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = inFrame.left(); x <= inFrame.right(); x += step) {
            ++sampled;
            const QRgb p = line[x];
            if (counts && !counts(p))
                continue;
            ++accepted;
            const int bin = (qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | (qBlue(p) >> 3);
            ++bins[bin];
            auto &sum = sums[bin];
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    }
    if (accepted == 0 || accepted < least * sampled)
        return {};
    int best = -1;
    int bestCount = 0;
    for (auto it = bins.cbegin(); it != bins.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    const auto &sum = sums.value(best);
    return QColor(int(sum[0] / bestCount), int(sum[1] / bestCount), int(sum[2] / bestCount));
}

// The colour most of a set of pixels has; invalid when there are none.
QColor dominantOf(const QList<QRgb> &pixels)
{
    if (pixels.isEmpty())
        return {};
    QImage strip(int(pixels.size()), 1, QImage::Format_RGB32);
    for (int i = 0; i < pixels.size(); ++i)
        strip.setPixel(i, 0, pixels.at(i));
    return dominantColour(strip, strip.rect());
}

QRect pixels(const QRectF &rect)
{
    return rect.toAlignedRect();
}

bool exceeds(const QRectF &inner, const QRectF &outer, qreal slack = kSlack)
{
    return inner.left() < outer.left() - slack || inner.top() < outer.top() - slack || inner.right() > outer.right() + slack
        || inner.bottom() > outer.bottom() + slack;
}

QString describeRect(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(qRound(r.x())).arg(qRound(r.y())).arg(qRound(r.width())).arg(qRound(r.height()));
}

// Whether the item shows that the keyboard's focus is on it: a control the Tab chain reaches, or
// a styled control that says the keys brought the focus there. A text field is left out: its
// caret shows where the keys go, and taking its focus away would end an edit.
bool showsKeyboardFocus(const QQuickItem *item)
{
    if (isA(item, "QQuickTextInput") || isA(item, "QQuickTextEdit"))
        return false;
    const QVariant visualFocus = item->property("visualFocus");
    if (visualFocus.isValid())
        return visualFocus.toBool();
    return item->activeFocusOnTab();
}

// The control the keyboard's focus is on must show it: the frame with the focus there and the
// frame with the focus taken away must differ, in and around the control, by at least 3:1 in as
// many pixels as a line one pixel wide all round the control holds (a ring two pixels wide has
// twice that). A ring hidden by a clip, drawn in a colour its ground shares, or a control
// scrolled out of view or lying under a dialog, shows nothing.
std::optional<LayoutFinding> focusFinding(QQuickWindow *window, const QImage &frame)
{
    // The frames may be rendered at a device pixel ratio above 1, where a ring one pixel wide
    // (the items' geometry counts logical pixels) is drawn in more device pixels: the frames are
    // compared as rendered, the control's place and the ring's pixels scaled to them.
    const qreal ratio = window->width() > 0 && frame.width() > 0 ? qreal(frame.width()) / window->width() : 1;
    QQuickItem *focused = window->activeFocusItem();
    if (!focused || focused == window->contentItem() || !focused->isVisible() || !showsKeyboardFocus(focused))
        return std::nullopt;
    QRectF look = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
    // A mouse area over its button stands for the button.
    if (isA(focused, "QQuickMouseArea") && focused->parentItem()) {
        QQuickItem *up = focused->parentItem();
        const QRectF upRect = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
        const QRectF both = look.intersected(upRect);
        if (upRect.width() * upRect.height() > 0 && both.width() * both.height() >= 0.6 * upRect.width() * upRect.height())
            look = look.united(upRect);
    }
    const QRectF around = look.adjusted(-8, -8, 8, 8);
    const QRect area = pixels(QRectF(around.topLeft() * ratio, around.size() * ratio)).intersected(frame.rect());
    const QVariant reason = focused->property("focusReason");
    focused->setFocus(false);
    QImage unfocused = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    focused->forceActiveFocus(reason.isValid() ? Qt::FocusReason(reason.toInt()) : Qt::TabFocusReason);
    if (unfocused.size() != frame.size())
        unfocused = unfocused.scaled(frame.size());
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *with = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        const QRgb *without = reinterpret_cast<const QRgb *>(unfocused.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            changed += with[x] != without[x] && contrast(QColor(with[x]), QColor(without[x])) >= kLabelContrast ? 1 : 0;
    }
    const int needed = qRound(2 * (look.width() + look.height()) * ratio);
    if (changed >= needed)
        return std::nullopt;
    return LayoutFinding{QStringLiteral("focusUnseen"), pathOf(focused), oneLine(textOf(focused)),
                         QStringLiteral("the keyboard's focus on it changes %1 px in and around its %2 by 3:1 or more; a ring one "
                                        "pixel wide all round it has %3")
                             .arg(changed).arg(describeRect(look)).arg(needed)};
}

class Inspection
{
public:
    Inspection(QQuickWindow *window, const QImage &frame, const QImage &afresh)
        : m_window(window)
        , m_frame(frame.convertToFormat(QImage::Format_RGB32))
        , m_rendered(m_frame)
        , m_afresh(afresh.size() == frame.size() ? afresh.convertToFormat(QImage::Format_RGB32) : QImage())
        , m_windowRect(0, 0, window->width(), window->height())
        , m_usableRect(usableArea(window))
    {
        // The frame may be rendered at a device pixel ratio above 1; the items' geometry is in
        // logical pixels.
        const qreal ratio = frame.width() > 0 ? qreal(frame.width()) / window->width() : 1;
        if (!qFuzzyCompare(ratio, 1.0)) {
            m_frame = m_frame.scaled(window->width(), window->height());
            if (!m_afresh.isNull())
                m_afresh = m_afresh.scaled(window->width(), window->height());
        }
        walk(window->contentItem(), -1, 1, m_windowRect, m_windowRect, -1);
        for (int i = 0; i < m_nodes.size(); ++i)
            m_index.insert(m_nodes.at(i).item, i);
        collectPopups();
        for (int i = 0; i < m_nodes.size(); ++i) {
            if (takesClicks(node(i).item))
                m_clickable << i;
        }
        collectCovers();
        collectTexts();
        // What lies under an open dialog is dimmed on purpose and out of the user's reach:
        // it is judged in the states without the dialog.
        m_dialogs = openDialogs();
        for (Text &text : m_texts) {
            for (int d : std::as_const(m_dialogs)) {
                const Node &dialog = node(d);
                if (node(text.node).paint < dialog.paint && !isAncestor(d, text.node) && areaOf(d).intersects(text.shown))
                    text.seen = text.inView = false;
            }
        }
    }

    QList<LayoutFinding> run()
    {
        checkControls();
        checkTexts();
        checkImages();
        checkOverlaps();
        checkShapesOverTexts();
        checkScrollCues();
        checkLayoutGaps();
        checkDialogs();
        checkFocusRing();
        checkStrayDrawing();
        return m_findings;
    }

private:
    struct Text
    {
        int node = -1;
        QRectF painted;
        // The part of it the clips let through.
        QRectF shown;
        // In view: not scrolled or clipped away, and not under something opaque drawn later.
        bool inView = false;
        // In view and drawn in a colour that is not transparent.
        bool seen = false;
    };

    struct Cover
    {
        int node = -1;
        QRectF rect;
    };

    void add(const QString &kind, const QQuickItem *item, const QString &text, const QString &detail)
    {
        m_findings << LayoutFinding{kind, pathOf(item), oneLine(text), detail};
    }

    const Node &node(int i) const { return m_nodes.at(i); }

    // Children in the order they are painted: lower z first, negative z below the parent.
    static QList<QQuickItem *> paintOrder(const QQuickItem *item)
    {
        QList<QQuickItem *> children = item->childItems();
        std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        return children;
    }

    void walk(QQuickItem *item, int parent, qreal opacity, QRectF view, QRectF hard, int flickable)
    {
        if (!item->isVisible())
            return;
        opacity *= item->opacity();
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QList<QQuickItem *> children = paintOrder(item);
        auto visitChildren = [&](int self, bool below) {
            const bool flick = isA(item, "QQuickFlickable");
            QRectF childView = view;
            QRectF childHard = hard;
            for (QQuickItem *child : children) {
                if ((child->z() < 0) != below)
                    continue;
                int childFlickable = flick ? self : flickable;
                if (item->clip()) {
                    const QRectF clipRect = item->mapRectToScene(item->clipRect());
                    childView = view.intersected(clipRect);
                    // A scroll area's clip, whether on the flickable or on the view around it,
                    // only cuts in the directions the content cannot scroll.
                    QQuickItem *scroller = flick ? item : (isA(child, "QQuickFlickable") ? child : nullptr);
                    const bool sx = scroller && scroller->property("contentWidth").toReal() > scroller->width() + 0.5;
                    const bool sy = scroller && scroller->property("contentHeight").toReal() > scroller->height() + 0.5;
                    // Content the area scrolls is judged by whether it can be scrolled into
                    // view, not by where the scroll position left it, so nothing above cuts it
                    // in those directions.
                    QRectF cut = hard.intersected(clipRect);
                    if (sx) {
                        cut.setLeft(kUnbounded.left());
                        cut.setRight(kUnbounded.right());
                    }
                    if (sy) {
                        cut.setTop(kUnbounded.top());
                        cut.setBottom(kUnbounded.bottom());
                    }
                    childHard = cut;
                }
                walk(child, self, opacity, childView, childHard, childFlickable);
            }
        };
        // Children below the parent are painted first, but their node comes after the parent's
        // so that the parent is known to them; their paint index says where they are drawn.
        const int self = int(m_nodes.size());
        m_nodes << Node{item, parent, 0, opacity, rect, view, hard, flickable};
        visitChildren(self, true);
        m_nodes[self].paint = m_paint++;
        visitChildren(self, false);
    }

    void collectPopups()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            QQuickItem *item = node(i).item;
            if (!isA(item, "QQuickPopupItem"))
                continue;
            Popup popup;
            popup.item = item;
            const QObject *owner = popupOf(item);
            popup.modal = owner && owner->property("modal").toBool();
            popup.toolTip = isA(owner, "QQuickToolTip");
            m_popups << popup;
        }
    }

    // The Popup object whose item this is: a popup is not an item, its popup item is.
    static const QObject *popupOf(const QQuickItem *popupItem)
    {
        for (const QObject *up = popupItem->parent(); up; up = up->parent()) {
            if (isA(up, "QQuickPopup"))
                return up;
        }
        // A popup item is its popup's content item's parent.
        const QList<QQuickItem *> children = popupItem->childItems();
        for (QObject *candidate : qmlEngine(popupItem) ? qmlEngine(popupItem)->findChildren<QObject *>() : QList<QObject *>()) {
            if (!isA(candidate, "QQuickPopup"))
                continue;
            auto *content = candidate->property("contentItem").value<QQuickItem *>();
            if (content && children.contains(content))
                return candidate;
        }
        return nullptr;
    }

    bool modalPopupOpen() const
    {
        return std::any_of(m_popups.cbegin(), m_popups.cend(), [](const Popup &p) { return p.modal; });
    }

    void collectCovers()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = node(i);
            if (!isA(n.item, "QQuickRectangle"))
                continue;
            const QColor fill = fillOf(n.item);
            if (fill.alphaF() * n.opacity < 0.8)
                continue;
            // A gradient picture's stand-in for its first frames is its rectangle's own face.
            if (n.parent >= 0 && node(n.parent).item->objectName() == QLatin1String("gradientFill"))
                continue;
            m_covers << Cover{i, n.rect.intersected(n.view)};
        }
    }

    // Whether something opaque drawn after the painted index `from` (and before `to`, if
    // given) hides the whole of the area.
    bool hidden(const QRectF &area, int from, int to = std::numeric_limits<int>::max()) const
    {
        for (const Cover &cover : m_covers) {
            const int paint = node(cover.node).paint;
            if (paint > from && paint < to && cover.rect.contains(area))
                return true;
        }
        return false;
    }

    void collectTexts()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = node(i);
            if (!isText(n.item) || textOf(n.item).isEmpty())
                continue;
            Text text;
            text.node = i;
            // A text's box takes in its padding (a check box's label is padded past its
            // indicator); its glyphs start after it.
            QRectF box = n.item->boundingRect();
            box.setLeft(qMax(box.left(), n.item->property("leftPadding").toReal()));
            box.setTop(qMax(box.top(), n.item->property("topPadding").toReal()));
            text.painted = n.item->mapRectToScene(box);
            text.shown = text.painted.intersected(n.view).intersected(m_windowRect);
            const qreal alpha = colourOf(n.item).alphaF() * n.opacity;
            text.inView = text.shown.width() > 1 && text.shown.height() > 1 && !hidden(text.shown, n.paint);
            text.seen = text.inView && alpha >= 0.05;
            m_texts << text;
        }
    }

    // The nearest rectangle above the item that draws a fill or a border: the box the text
    // belongs in.
    // A rectangle that draws something: a fill or a frame a user can make out.
    bool shapeShows(int i) const
    {
        const Node &n = node(i);
        if (!isA(n.item, "QQuickRectangle"))
            return false;
        const bool filled = fillOf(n.item).alphaF() * n.opacity >= 0.03;
        QObject *border = n.item->property("border").value<QObject *>();
        const bool framed = border && border->property("width").toReal() > 0 && colourOf(border).alphaF() * n.opacity >= 0.05;
        return filled || framed;
    }

    int boxOf(int i) const
    {
        for (int up = node(i).parent; up >= 0; up = node(up).parent) {
            if (shapeShows(up))
                return up;
        }
        return -1;
    }

    // Where a wrapped text breaks a line between a number and its unit ("15" at the end of one
    // line, "s" alone at the start of the next), what the lines are; empty otherwise. The lines
    // are laid out as the text lays them out: same font, width and wrap mode.
    static QString unitSplit(const QQuickItem *item)
    {
        const int wrap = item->property("wrapMode").toInt();
        if (wrap == QTextOption::NoWrap || item->property("lineCount").toInt() < 2)
            return {};
        const QString text = item->property("text").toString();
        const int format = item->property("textFormat").toInt();
        constexpr int plainText = 0;
        constexpr int autoText = 2;
        if (format != plainText && !(format == autoText && !Qt::mightBeRichText(text)))
            return {};
        const qreal width = item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
        QTextLayout layout(text, item->property("font").value<QFont>());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapMode(wrap));
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        static const QRegularExpression endsInNumber(QStringLiteral("\\d\\s*$"));
        static const QRegularExpression startsWithUnit(
            QStringLiteral("^\\s*(s|ms|min|h|Hz|kHz|MHz|GHz|KB|MB|GB|TB|Mb/s|Mbps|fps|FPS|px|%|°C)(?![\\w/])"));
        for (int i = 0; i + 1 < lines.size(); ++i) {
            if (endsInNumber.match(lines.at(i)).hasMatch() && startsWithUnit.match(lines.at(i + 1)).hasMatch())
                return QStringLiteral("the number at the end of \"%1\" and its unit at the start of \"%2\" are on two lines")
                    .arg(lines.at(i).trimmed(), lines.at(i + 1).trimmed());
        }
        return {};
    }

    // Whether the item draws a frame a label sits in: a visible fill or border.
    bool framed(const Node &n) const
    {
        if (!isA(n.item, "QQuickRectangle"))
            return false;
        QObject *border = n.item->property("border").value<QObject *>();
        return fillOf(n.item).alphaF() * n.opacity >= 0.08
            || (border && border->property("width").toReal() > 0 && colourOf(border).alphaF() * n.opacity >= 0.1);
    }

    // A layout attached property of an item, as its own document sets it; invalid when unset.
    static QVariant layoutProperty(QQuickItem *item, const char *name)
    {
        const QQmlProperty property(item, QStringLiteral("Layout.") + QLatin1String(name), qmlContext(item));
        return property.isValid() ? property.read() : QVariant();
    }

    // A row or column layout that spreads room it has left between its items: none of them
    // takes the free width (or height), so the layout pushes them apart instead of keeping
    // them at its spacing. Gaps its items ask for (margins, an alignment) are theirs.
    void checkLayoutGaps()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = node(i);
            const bool row = isA(n.item, "QQuickRowLayout");
            if (!(row || isA(n.item, "QQuickColumnLayout")) || n.opacity < 0.05)
                continue;
            if (n.rect.intersected(n.view).isEmpty())
                continue;
            QList<QQuickItem *> children;
            // (A repeater sits in its layout as an item of no size that the layout skips.)
            for (QQuickItem *child : n.item->childItems()) {
                if (child->isVisible() && !isA(child, "QQuickRepeater"))
                    children << child;
            }
            std::sort(children.begin(), children.end(), [row](const QQuickItem *a, const QQuickItem *b) {
                return row ? a->x() < b->x() : a->y() < b->y();
            });
            const qreal spacing = n.item->property("spacing").toReal();
            for (int c = 1; c < children.size(); ++c) {
                QQuickItem *before = children.at(c - 1);
                QQuickItem *after = children.at(c);
                const qreal gap = row ? after->x() - (before->x() + before->width()) : after->y() - (before->y() + before->height());
                if (gap <= spacing + 8)
                    continue;
                qreal asked = 0;
                bool aligned = false;
                for (QQuickItem *side : {before, after}) {
                    asked += layoutProperty(side, "margins").toReal();
                    asked += layoutProperty(side, side == before ? (row ? "rightMargin" : "bottomMargin") : (row ? "leftMargin" : "topMargin")).toReal();
                    const int alignment = layoutProperty(side, "alignment").toInt();
                    aligned = aligned || (alignment & (row ? int(Qt::AlignHorizontal_Mask) : int(Qt::AlignVertical_Mask)));
                }
                if (aligned || gap <= spacing + asked + 8)
                    continue;
                add(QStringLiteral("gap"), after, textOf(after),
                    QStringLiteral("%1 px from the item before it in its %2 spaced %3 px: the layout spreads room none of its items takes")
                        .arg(qRound(gap)).arg(row ? QStringLiteral("row") : QStringLiteral("column")).arg(qRound(spacing)));
                break;
            }
        }
    }

    void checkTexts()
    {
        for (const Text &text : std::as_const(m_texts)) {
            if (!text.seen)
                continue;
            const Node &n = node(text.node);
            QQuickItem *item = n.item;
            const QString shownText = textOf(item);
            // Part of it scrolled away: where it is cut is the user's scroll position.
            if (exceeds(text.painted, n.view) && !exceeds(text.painted, n.hard))
                continue;
            // A control's unseen label is reported with its control; a disabled one is drawn
            // faint on purpose.
            const double seenAgainst = textContrast(text);
            if (seenAgainst < kTextContrast && !m_unseenLabels.contains(text.node) && enabled(item)) {
                add(QStringLiteral("unseen"), item, shownText,
                    QStringLiteral("its contrast against what lies behind it is %1:1").arg(seenAgainst, 0, 'f', 2));
            }
            const QString split = unitSplit(item);
            if (!split.isEmpty())
                add(QStringLiteral("split"), item, shownText, split);
            if (item->property("truncated").toBool()) {
                const bool elided = item->property("elide").toInt() != 0;
                add(QStringLiteral("elided"), item, shownText,
                    QStringLiteral("%1 at %2 px of the %3 px it needs")
                        .arg(elided ? QStringLiteral("elided") : QStringLiteral("cut after its last line"))
                        .arg(qRound(item->width()))
                        .arg(qRound(item->implicitWidth())));
                continue;
            }
            if (exceeds(text.painted, n.hard)) {
                add(QStringLiteral("cut"), item, shownText,
                    QStringLiteral("drawn at %1, its clips and the window show %2").arg(describeRect(text.painted), describeRect(n.hard)));
                continue;
            }
            const int box = boxOf(text.node);
            if (box >= 0 && exceeds(text.painted, node(box).rect)) {
                add(QStringLiteral("cut"), item, shownText,
                    QStringLiteral("drawn at %1, beyond its box %2 at %3")
                        .arg(describeRect(text.painted), pathOf(node(box).item), describeRect(node(box).rect)));
                continue;
            }
            const int content = paddedContentOf(text.node, box);
            if (content >= 0) {
                const QRectF inner = node(content).rect;
                const QRectF outer = node(box).rect;
                // Only a text wider than the room its layout gave it: an icon's glyph or a turning
                // spinner drawn where its own item stands is placed there.
                const QRectF own = n.rect;
                const bool pastLeft = text.painted.left() < inner.left() - kSlack && text.painted.left() < own.left() - kSlack
                    && inner.left() > outer.left() + kSlack;
                const bool pastRight = text.painted.right() > inner.right() + kSlack && text.painted.right() > own.right() + kSlack
                    && inner.right() < outer.right() - kSlack;
                if (pastLeft || pastRight)
                    add(QStringLiteral("cut"), item, shownText,
                        QStringLiteral("drawn at %1, into the padding of its box %2 at %3, whose content lies at %4")
                            .arg(describeRect(text.painted), pathOf(node(box).item), describeRect(node(box).rect), describeRect(inner)));
            }
        }
    }

    // The layout that holds a box's content at the box's padding (a card's column inside its
    // margins), when the text lies in one and scrolls nowhere inside the box; -1 otherwise. A
    // text drawn past that layout's side runs into the padding, to the card's very edge, which
    // the box check above lets pass as long as it stops short of the box itself.
    int paddedContentOf(int text, int box) const
    {
        if (box < 0)
            return -1;
        const int flickable = node(text).flickable;
        if (flickable >= 0 && (flickable == box || isAncestor(box, flickable)))
            return -1;
        int below = text;
        while (below >= 0 && node(below).parent != box)
            below = node(below).parent;
        if (below < 0 || below == text)
            return -1;
        const QQuickItem *item = node(below).item;
        const bool lays = isA(item, "QQuickLayout") || isA(item, "QQuickBasePositioner");
        return lays ? below : -1;
    }

    bool isAncestor(int above, int below) const
    {
        for (int up = node(below).parent; up >= 0; up = node(up).parent) {
            if (up == above)
                return true;
        }
        return false;
    }

    void checkOverlaps()
    {
        for (int a = 0; a < m_texts.size(); ++a) {
            const Text &first = m_texts.at(a);
            if (!first.seen)
                continue;
            for (int b = a + 1; b < m_texts.size(); ++b) {
                const Text &second = m_texts.at(b);
                if (!second.seen)
                    continue;
                const QRectF both = first.shown.intersected(second.shown);
                if (both.width() <= 2 || both.height() <= qMax<qreal>(2, 0.3 * qMin(first.shown.height(), second.shown.height())))
                    continue;
                if (isAncestor(first.node, second.node) || isAncestor(second.node, first.node))
                    continue;
                const int lower = qMin(node(first.node).paint, node(second.node).paint);
                const int upper = qMax(node(first.node).paint, node(second.node).paint);
                if (hidden(both, lower, upper))
                    continue;
                QQuickItem *top = node(first.node).paint > node(second.node).paint ? node(first.node).item : node(second.node).item;
                QQuickItem *under = top == node(first.node).item ? node(second.node).item : node(first.node).item;
                add(QStringLiteral("overlap"), top, textOf(top),
                    QStringLiteral("drawn over \"%1\" (%2) in %3").arg(oneLine(textOf(under)), pathOf(under), describeRect(both)));
            }
        }
    }

    // A shape of a card (a badge, a pill, a button's face) drawn over a text of the same card that
    // it is not part of: the card's layout put the one on the other, as a nested layout that kept
    // the height it measured before its text wrapped does with what follows the text. A shape
    // that takes in the whole text lies over it on purpose (a cover, a highlight, a frame); one
    // of another box (a toast, a dialog's card) is an overlay, whose texts the text overlap check
    // weighs against the texts under it.
    void checkShapesOverTexts()
    {
        struct Shape
        {
            int node;
            int box;
            QRectF rect;
        };
        QList<Shape> shapes;
        for (int i = 0; i < m_nodes.size(); ++i) {
            if (!shapeShows(i))
                continue;
            const QRectF rect = node(i).rect.intersected(node(i).view).intersected(m_windowRect);
            if (!rect.isEmpty())
                shapes << Shape{i, boxOf(i), rect};
        }
        for (const Text &text : std::as_const(m_texts)) {
            if (!text.seen)
                continue;
            const int box = boxOf(text.node);
            for (const Shape &shape : std::as_const(shapes)) {
                // Content scrolls under what stands still over its edge (a strip's arrow), and a
                // text outside every card has no card for a shape to share.
                if (box < 0 || node(shape.node).paint <= node(text.node).paint || shape.box != box || shape.node == box
                    || node(shape.node).flickable != node(text.node).flickable)
                    continue;
                const QRectF both = shape.rect.intersected(text.shown);
                if (both.width() <= 2 || both.height() <= 2 || shape.rect.contains(text.shown))
                    continue;
                if (isAncestor(shape.node, text.node) || hidden(both, node(text.node).paint, node(shape.node).paint))
                    continue;
                const QQuickItem *item = node(shape.node).item;
                const QQuickItem *under = node(text.node).item;
                add(QStringLiteral("overlap"), item, textOf(item),
                    QStringLiteral("drawn over \"%1\" (%2) in %3").arg(oneLine(textOf(under)), pathOf(under), describeRect(both)));
            }
        }
    }

    bool takesClicks(const QQuickItem *item) const
    {
        if (!enabled(item) || !(item->acceptedMouseButtons() & Qt::LeftButton))
            return false;
        // The popup layer blocks the items below only while a modal popup is open.
        if (isA(item, "QQuickOverlay"))
            return modalPopupOpen();
        return true;
    }

    // The item a press at this point of the window reaches.
    QQuickItem *receiverAt(const QPointF &point) const
    {
        QQuickItem *best = nullptr;
        int bestPaint = -1;
        for (int i : m_clickable) {
            const Node &n = node(i);
            if (n.paint <= bestPaint || !n.view.contains(point))
                continue;
            if (!n.item->contains(n.item->mapFromScene(point)))
                continue;
            best = n.item;
            bestPaint = n.paint;
        }
        return best;
    }

    bool isControl(const Node &n) const
    {
        QQuickItem *item = n.item;
        if (!enabled(item))
            return false;
        if (isA(item, "QQuickAbstractButton"))
            return true;
        if (!isA(item, "QQuickMouseArea") || !(item->acceptedMouseButtons() & Qt::LeftButton))
            return false;
        // A control shows the pointing hand or follows the pointer; an area the size of a
        // backdrop closes what it lies under rather than being a control of its own.
        const bool pointing = item->property("cursorShape").toInt() == Qt::PointingHandCursor;
        const bool hovering = item->property("hoverEnabled").toBool();
        const qreal area = n.rect.width() * n.rect.height();
        return (pointing || hovering) && area < 0.25 * m_windowRect.width() * m_windowRect.height();
    }

    // The item whose look is the control's: a mouse area over its parent stands for the parent.
    int visualOf(int control) const
    {
        const Node &n = node(control);
        if (isA(n.item, "QQuickAbstractButton") || n.parent < 0)
            return control;
        const Node &up = node(n.parent);
        const QRectF both = n.rect.intersected(up.rect);
        const qreal upArea = up.rect.width() * up.rect.height();
        return upArea > 0 && both.width() * both.height() >= 0.6 * upArea ? n.parent : control;
    }

    bool reachable(int control) const
    {
        const Node &n = node(control);
        const QRectF shown = n.rect.intersected(n.view).intersected(m_windowRect);
        if (shown.width() < 2 || shown.height() < 2)
            return false;
        const QPointF c = shown.center();
        const qreal dx = shown.width() / 4;
        const qreal dy = shown.height() / 4;
        for (const QPointF &point : {c, c + QPointF(-dx, -dy), c + QPointF(dx, -dy), c + QPointF(-dx, dy), c + QPointF(dx, dy)}) {
            QQuickItem *receiver = receiverAt(point);
            if (receiver == n.item || (receiver && n.item->isAncestorOf(receiver)))
                return true;
        }
        return false;
    }

    // How a text stands out from what lies behind it in the frame: its colour against the colour
    // most of its box has once the pixels of its own colour (its glyphs) are left out. A box with
    // hardly anything but its own colour holds a text that cannot be told from its ground.
    double textContrast(const Text &text) const
    {
        const Node &n = node(text.node);
        const QRect box = pixels(text.shown).intersected(pixels(n.view)).intersected(m_frame.rect());
        const QColor ink = colourOf(n.item);
        const QColor opaqueInk(ink.red(), ink.green(), ink.blue());
        const QColor behind = dominantColour(m_frame, box, [&opaqueInk](QRgb p) { return contrast(QColor(p), opaqueInk) >= 1.25; }, 0.15);
        if (!behind.isValid())
            return 1;
        return contrast(blend(ink, ink.alphaF() * n.opacity, behind), behind);
    }

    // A control drawn where its clips hide it (over a page's header, scrolled out of its view):
    // the frame differs from the one drawn afresh in the part of the control its clips cut
    // away. The deepest such control is reported, not the ones around it.
    void checkStrayDrawing()
    {
        if (m_afresh.isNull())
            return;
        QList<int> reported;
        for (int i = int(m_nodes.size()) - 1; i >= 0; --i) {
            const Node &n = node(i);
            if (!isControl(n) || std::any_of(reported.cbegin(), reported.cend(), [&](int r) { return isAncestor(i, r); }))
                continue;
            const QRect area = pixels(n.rect).intersected(m_frame.rect());
            if (!exceeds(n.rect, n.view, 0))
                continue;
            int stray = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (n.view.contains(QPointF(x + 0.5, y + 0.5)))
                        continue;
                    const QRgb a = m_frame.pixel(x, y);
                    const QRgb b = m_afresh.pixel(x, y);
                    if (qAbs(qRed(a) - qRed(b)) > kRedrawTolerance || qAbs(qGreen(a) - qGreen(b)) > kRedrawTolerance
                        || qAbs(qBlue(a) - qBlue(b)) > kRedrawTolerance)
                        ++stray;
                }
            }
            if (stray <= kStrayPixels)
                continue;
            reported << i;
            const int visual = visualOf(i);
            QStringList labels;
            for (const Text &text : std::as_const(m_texts)) {
                if (text.node == visual || isAncestor(visual, text.node))
                    labels << textOf(node(text.node).item);
            }
            add(QStringLiteral("beyondClip"), n.item, labels.join(QStringLiteral(" · ")),
                QStringLiteral("%1 px of it drawn where its clips hide it (they show %2), which a frame drawn afresh leaves out")
                    .arg(stray).arg(n.view.isEmpty() ? QStringLiteral("none of it") : describeRect(n.view)));
        }
    }

    void checkControls()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = node(i);
            if (!isControl(n) || !reachable(i))
                continue;
            const int visual = visualOf(i);
            const Node &look = node(visual);
            const QRectF controlRect = n.rect.intersected(look.rect.isEmpty() ? n.rect : look.rect);
            // Under something opaque drawn after it (a page still loading under its cover, the
            // sidebar under its status popup), nothing of it is meant to be seen now.
            if (hidden(controlRect.intersected(n.view), look.paint))
                continue;
            // Its labels: texts of its look that lie over it. Those scrolled out of view say
            // nothing; one in view but drawn transparent counts as unseen.
            QStringList labels;
            QList<int> labelNodes;
            double best = 0;
            bool anyLabel = false;
            bool anyInView = false;
            bool anyOutOfView = false;
            const Text *widest = nullptr;
            for (const Text &text : std::as_const(m_texts)) {
                if (text.node != visual && !isAncestor(visual, text.node))
                    continue;
                if (!text.painted.intersects(controlRect))
                    continue;
                anyLabel = true;
                labels << textOf(node(text.node).item);
                labelNodes << text.node;
                if (!text.inView) {
                    anyOutOfView = true;
                    continue;
                }
                anyInView = true;
                best = qMax(best, text.seen ? textContrast(text) : 1.0);
                if (!widest || text.painted.width() > widest->painted.width())
                    widest = &text;
            }
            if (anyLabel && !anyInView)
                continue;
            // A control partly scrolled away (its title above the fold, its faint detail below
            // it, or the top of a check box's frame) is judged by all it shows once scrolled into
            // view, not by what the scroll position leaves.
            const bool partlyAway = anyOutOfView || exceeds(controlRect, n.view);
            // A framed button whose label leaves it no room at a side: a size fixed before its
            // text changed, or a frame that does not follow its label.
            // (A square or round icon button centres its glyph: its frame is the glyph's ring.)
            if (widest && widest->node != visual && framed(look) && look.rect.height() <= 64
                && look.rect.width() > 1.5 * look.rect.height()) {
                const qreal left = widest->painted.left() - look.rect.left();
                const qreal right = look.rect.right() - widest->painted.right();
                if (qMin(left, right) < 3)
                    add(QStringLiteral("cramped"), n.item, textOf(node(widest->node).item),
                        QStringLiteral("its label leaves %1 px and %2 px of its %3 px frame free at the sides")
                            .arg(qRound(left)).arg(qRound(right)).arg(qRound(look.rect.width())));
            }
            const QString shown = labels.join(QStringLiteral(" · "));
            if (anyLabel) {
                if (best < kLabelContrast && !partlyAway) {
                    for (int label : std::as_const(labelNodes))
                        m_unseenLabels.insert(label);
                    add(QStringLiteral("unseen"), n.item, shown,
                        QStringLiteral("its label's contrast against what lies behind it is %1:1").arg(best, 0, 'f', 2));
                }
            } else if (!partlyAway && !fillSeen(visual, controlRect, n.view)) {
                add(QStringLiteral("unseen"), n.item, shown, QStringLiteral("nothing of it is drawn (no label, fill, border or image)"));
            }
            if (exceeds(look.rect, look.hard, 2)) {
                add(QStringLiteral("outside"), n.item, shown,
                    QStringLiteral("at %1, its clips and the window show %2").arg(describeRect(look.rect), describeRect(look.hard)));
            }
            // What the window shows of it must lie where the screen shows the window: a window
            // larger than the screen, or placed beyond its edge or under a taskbar, leaves the
            // control out of the user's reach.
            const QRectF seen = look.rect.intersected(look.hard).intersected(m_windowRect);
            if (!m_usableRect.isEmpty() && !seen.isEmpty() && exceeds(seen, m_usableRect, 2)) {
                add(QStringLiteral("offScreen"), n.item, shown,
                    QStringLiteral("at %1 of the window, the screen lets it use %2").arg(describeRect(seen), describeRect(m_usableRect)));
            }
        }
    }

    // Whether a control without a label shows anything: an image, or a fill or border that
    // differs from what surrounds it. What is judged is what its view shows of it: a side its
    // view cuts (the top of a check box at the edge of a scrolled list, the header drawn over
    // it) shows what lies over the cut, neither the control's edge nor its surroundings, and
    // only the sides the view leaves whole can show its border.
    bool fillSeen(int visual, const QRectF &rect, const QRectF &view) const
    {
        for (int i = visual; i < m_nodes.size() && (i == visual || isAncestor(visual, i)); ++i) {
            const Node &n = node(i);
            if (isA(n.item, "QQuickImage") && n.opacity > 0.1)
                return true;
        }
        const QRectF shown = rect.intersected(view);
        const QRect inside = pixels(shown.adjusted(3, 3, -3, -3)).intersected(m_frame.rect());
        if (inside.width() < 1 || inside.height() < 1)
            return true;
        const QColor in = dominantColour(m_frame, inside);
        // A glyph drawn inside it (a line, a cross) shows as pixels that stand out of its fill.
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(m_frame.constScanLine(y));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (contrast(QColor(line[x]), in) >= kTextContrast)
                    return true;
            }
        }
        // The sides the view leaves whole: top, bottom, left, right.
        constexpr qreal kFuzz = 0.01;
        const bool whole[4] = {view.top() <= rect.top() + kFuzz, view.bottom() >= rect.bottom() - kFuzz,
                               view.left() <= rect.left() + kFuzz, view.right() >= rect.right() - kFuzz};
        // The ring around: its four sides, away from the control itself, as far as the view
        // shows them.
        const QRect ring = pixels(rect.adjusted(-4, -4, 4, 4));
        const QRect seen = pixels(view);
        const QRect sides[4] = {QRect(ring.left(), ring.top(), ring.width(), 3), QRect(ring.left(), ring.bottom() - 2, ring.width(), 3),
                                QRect(ring.left(), ring.top(), 3, ring.height()), QRect(ring.right() - 2, ring.top(), 3, ring.height())};
        int votes = 0;
        for (int side = 0; side < 4; ++side) {
            if (!whole[side])
                continue;
            const QColor c = dominantColour(m_frame, sides[side].intersected(seen));
            if (!c.isValid())
                continue;
            if (contrast(c, in) >= 1.1)
                return true;
            ++votes;
        }
        // The edges themselves: a border shows as a line of another colour. A thin one at a
        // fractional position is spread over two pixel rows (or columns), neither of which holds
        // it whole, so each point along an edge takes the pixel of the outer three that stands
        // out most. Most points along the whole sides stand out where a border is drawn; a
        // neighbour's line along one side alone is not the control's.
        const QRect outer = pixels(rect).intersected(m_frame.rect());
        int along = 0;
        int standing = 0;
        const auto standsOut = [&](int x, int y) { return contrast(QColor(m_frame.pixel(x, y)), in); };
        for (int side = 0; side < 4; ++side) {
            if (!whole[side])
                continue;
            const bool across = side < 2;
            const int from = across ? inside.left() : inside.top();
            const int to = across ? inside.right() : inside.bottom();
            const int edge = side == 0 ? outer.top() : side == 1 ? outer.bottom() : side == 2 ? outer.left() : outer.right();
            const int inward = side == 0 || side == 2 ? 1 : -1;
            const int lowest = across ? outer.top() : outer.left();
            const int highest = across ? outer.bottom() : outer.right();
            for (int at = from; at <= to; ++at) {
                double most = 1;
                for (int depth = 0; depth < 3; ++depth) {
                    const int line = edge + inward * depth;
                    if (line < lowest || line > highest)
                        break;
                    most = qMax(most, across ? standsOut(at, line) : standsOut(line, at));
                }
                ++along;
                standing += most >= 1.1 ? 1 : 0;
            }
        }
        return votes == 0 || (along > 0 && standing >= 0.6 * along);
    }

    // What an image draws where it is shown: its source decoded as the item decodes it (its
    // source size and clip), scaled to its painted size; null for a source the inspector cannot
    // read itself (an image provider, a remote file) or a fill mode that tiles or crops.
    static QImage drawnPixels(const QQuickItem *item, QRectF *painted)
    {
        const QUrl source = item->property("source").toUrl();
        const QString path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
            : source.isLocalFile()                                  ? source.toLocalFile()
                                                                    : QString();
        constexpr int stretch = 0;
        constexpr int preserveAspectFit = 1;
        const int fillMode = item->property("fillMode").toInt();
        if (path.isEmpty() || !QFileInfo::exists(path) || (fillMode != stretch && fillMode != preserveAspectFit))
            return {};
        const qreal w = item->property("paintedWidth").toReal();
        const qreal h = item->property("paintedHeight").toReal();
        if (w < 4 || h < 4)
            return {};
        // Painted centred in the item, as its default alignment places it.
        *painted = item->mapRectToScene(QRectF((item->width() - w) / 2, (item->height() - h) / 2, w, h));
        // The drives inspect the same images in every look of every screenshot: each is decoded
        // once.
        static QHash<QString, QImage> decodedOnce;
        const QRectF clip = item->property("sourceClipRect").toRectF();
        const QString key = QStringLiteral("%1|%2x%3|%4,%5,%6,%7|%8x%9")
                                .arg(path)
                                .arg(item->property("sourceSize").toSize().width())
                                .arg(item->property("sourceSize").toSize().height())
                                .arg(clip.x()).arg(clip.y()).arg(clip.width()).arg(clip.height())
                                .arg(painted->size().toSize().width())
                                .arg(painted->size().toSize().height());
        const auto known = decodedOnce.constFind(key);
        if (known != decodedOnce.cend())
            return *known;
        QImageReader reader(path);
        const QSize natural = reader.size();
        QSize size = item->property("sourceSize").toSize();
        if (size.width() <= 0 && size.height() <= 0)
            size = natural;
        else if (size.width() <= 0)
            size.setWidth(qRound(natural.width() * qreal(size.height()) / natural.height()));
        else if (size.height() <= 0)
            size.setHeight(qRound(natural.height() * qreal(size.width()) / natural.width()));
        reader.setScaledSize(size);
        if (!clip.isEmpty())
            reader.setScaledClipRect(clip.toAlignedRect());
        const QImage decoded = reader.read();
        const QImage drawn = decoded.isNull() ? QImage()
                                              : decoded.scaled(painted->size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                    .convertToFormat(QImage::Format_ARGB32);
        decodedOnce.insert(key, drawn);
        return drawn;
    }

    // An image a part of which cannot be told from what lies behind it: a logo's light
    // lettering on a light ground. Each part it draws (a run of opaque pixels, such as a letter
    // or a badge) must stand out somewhere: a badge whose edge melts into a dark ground still
    // shows by what it holds, a letter in the ground's colour shows nothing.
    void checkImages()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = node(i);
            if (!isA(n.item, "QQuickImage") || n.opacity < 0.1 || n.item->property("status").toInt() != 1)
                continue;
            QRectF painted;
            const QImage drawn = drawnPixels(n.item, &painted);
            if (drawn.isNull())
                continue;
            const QRectF shown = painted.intersected(n.view).intersected(m_windowRect);
            if (shown.width() < 4 || shown.height() < 4 || hidden(shown, n.paint) || underDialog(i, shown))
                continue;
            const QPoint origin = painted.topLeft().toPoint();
            const QRect inFrame = QRect(origin, drawn.size()).intersected(pixels(shown)).intersected(m_frame.rect());
            const auto opaque = [&](int x, int y) {
                return inFrame.contains(x, y) && qAlpha(drawn.pixel(x - origin.x(), y - origin.y())) >= 128;
            };
            // What lies behind: the frame where the image draws nothing, and the ring around it.
            QList<QRgb> ground;
            for (int y = inFrame.top() - 3; y <= inFrame.bottom() + 3; ++y) {
                for (int x = inFrame.left() - 3; x <= inFrame.right() + 3; ++x) {
                    const bool inside = inFrame.contains(x, y);
                    if (m_frame.rect().contains(x, y) && (!inside || qAlpha(drawn.pixel(x - origin.x(), y - origin.y())) == 0))
                        ground << m_frame.pixel(x, y);
                }
            }
            const QColor behind = dominantOf(ground);
            if (!behind.isValid())
                continue;
            std::vector<char> visited(size_t(inFrame.width()) * inFrame.height(), 0);
            const auto seen = [&](const QPoint &p) -> char & {
                return visited[size_t(p.y() - inFrame.top()) * inFrame.width() + (p.x() - inFrame.left())];
            };
            bool reported = false;
            int opaqueCount = 0;
            for (int y = inFrame.top(); y <= inFrame.bottom(); ++y) {
                for (int x = inFrame.left(); x <= inFrame.right(); ++x)
                    opaqueCount += opaque(x, y) ? 1 : 0;
            }
            for (int y = inFrame.top(); y <= inFrame.bottom() && !reported; ++y) {
                for (int x = inFrame.left(); x <= inFrame.right() && !reported; ++x) {
                    if (!opaque(x, y) || seen(QPoint(x, y)))
                        continue;
                    // One part: the opaque pixels joined to this one.
                    QList<QPoint> todo{QPoint(x, y)};
                    seen(QPoint(x, y)) = 1;
                    int size = 0;
                    int standing = 0;
                    double best = 1;
                    QRect bounds;
                    while (!todo.isEmpty()) {
                        const QPoint p = todo.takeLast();
                        ++size;
                        bounds |= QRect(p, QSize(1, 1));
                        const double c = contrast(QColor(m_frame.pixel(p)), behind);
                        best = qMax(best, c);
                        standing += c >= kTextContrast ? 1 : 0;
                        for (const QPoint &q : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                            if (opaque(q.x(), q.y()) && !seen(q)) {
                                seen(q) = 1;
                                todo << q;
                            }
                        }
                    }
                    // Specks of a soft edge are no part of their own.
                    if (size < qMax(4, opaqueCount / 400) || standing >= 0.1 * size)
                        continue;
                    add(QStringLiteral("unseen"), n.item, QFileInfo(n.item->property("source").toUrl().path()).fileName(),
                        QStringLiteral("a part of what it draws (%1 px at %2) cannot be told from what lies behind it: %3:1 at best")
                            .arg(size).arg(describeRect(bounds)).arg(best, 0, 'f', 2));
                    reported = true;
                }
            }
        }
    }

    // Whether the area of an item lies under an open dialog that is drawn after it.
    bool underDialog(int i, const QRectF &area) const
    {
        for (int d : std::as_const(m_dialogs)) {
            if (node(i).paint < node(d).paint && !isAncestor(d, i) && areaOf(d).intersects(area))
                return true;
        }
        return false;
    }

    void checkScrollCues()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = node(i);
            if (!isA(n.item, "QQuickFlickable"))
                continue;
            const QRectF shown = n.rect.intersected(n.view).intersected(m_windowRect);
            if (shown.height() < 20)
                continue;
            const qreal contentHeight = n.item->property("contentHeight").toReal();
            const qreal contentY = n.item->property("contentY").toReal();
            const qreal originY = n.item->property("originY").toReal();
            if (contentY - originY + n.rect.height() >= contentHeight - 1)
                continue;
            if (scrollBarShown(i) || cutAtFold(i) || fadesAtFold(i))
                continue;
            add(QStringLiteral("noScrollCue"), n.item, QString(),
                QStringLiteral("%1 px of its %2 px content lie below the fold, with no scroll bar and nothing cut at the edge")
                    .arg(qRound(contentHeight - (contentY - originY) - n.rect.height()))
                    .arg(qRound(contentHeight)));
        }
    }

    bool scrollBarShown(int flickable) const
    {
        const Node &f = node(flickable);
        for (const Node &n : m_nodes) {
            if (!(isA(n.item, "QQuickScrollBar") || isA(n.item, "QQuickScrollIndicator")) || n.opacity < 0.1)
                continue;
            if (n.rect.intersects(f.rect.adjusted(-12, 0, 12, 0)))
                return true;
        }
        return false;
    }

    // Whether the scroll area fades out at its lower edge: a gradient of its own (one that does
    // not scroll with the content) along that edge, as wide as the area.
    bool fadesAtFold(int flickable) const
    {
        const Node &f = node(flickable);
        for (int i = flickable + 1; i < m_nodes.size() && isAncestor(flickable, i); ++i) {
            const Node &n = node(i);
            if (n.parent != flickable || !isA(n.item, "QQuickRectangle") || n.opacity < 0.3 || !hasGradient(n.item))
                continue;
            if (n.rect.width() >= 0.8 * f.rect.width() && qAbs(n.rect.bottom() - f.rect.bottom()) <= 2 && n.rect.height() >= 8)
                return true;
        }
        return false;
    }

    // Whether something of the content stands across the scroll area's lower edge, showing that
    // it goes on.
    bool cutAtFold(int flickable) const
    {
        const Node &f = node(flickable);
        const qreal fold = f.rect.bottom();
        for (int i = flickable + 1; i < m_nodes.size() && isAncestor(flickable, i); ++i) {
            const Node &n = node(i);
            if (n.opacity < 0.05 || n.rect.top() >= fold - 2 || n.rect.bottom() <= fold + 2)
                continue;
            if (isText(n.item) && !textOf(n.item).isEmpty())
                return true;
            if (isA(n.item, "QQuickRectangle")) {
                QObject *border = n.item->property("border").value<QObject *>();
                if (fillOf(n.item).alphaF() * n.opacity >= 0.05
                    || (border && border->property("width").toReal() > 0 && colourOf(border).alphaF() >= 0.1))
                    return true;
            }
        }
        return false;
    }

    // What an open dialog lies over: a modal popup dims the whole window.
    QRectF areaOf(int dialog) const
    {
        return m_modalPopups.contains(dialog) ? m_windowRect : node(dialog).rect;
    }

    // The dialogs open now: modal popups, and covers (an item with a fill, over what was drawn
    // before it, whose mouse area takes every press on it).
    QList<int> openDialogs()
    {
        QList<int> dialogs;
        for (const Popup &popup : m_popups) {
            if (popup.modal && m_index.contains(popup.item)) {
                dialogs << m_index.value(popup.item);
                m_modalPopups.insert(m_index.value(popup.item));
            }
        }
        for (int i = 0; i < m_nodes.size(); ++i) {
            const Node &n = node(i);
            if (!isA(n.item, "QQuickRectangle") || n.opacity < 0.5 || fillOf(n.item).alphaF() < 0.3)
                continue;
            if (n.rect.width() < 200 || n.rect.height() < 100)
                continue;
            bool blocks = false;
            for (QQuickItem *child : n.item->childItems()) {
                if (!isA(child, "QQuickMouseArea") || !child->isVisible() || !enabled(child))
                    continue;
                const QRectF r = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
                blocks = blocks || r.intersected(n.rect).width() * r.intersected(n.rect).height() >= 0.95 * n.rect.width() * n.rect.height();
            }
            if (!blocks)
                continue;
            const bool overContent = std::any_of(m_texts.cbegin(), m_texts.cend(), [&](const Text &t) {
                return node(t.node).paint < n.paint && !isAncestor(i, t.node) && n.rect.intersects(t.shown);
            });
            if (overContent)
                dialogs << i;
        }
        dialogs.removeAll(-1);
        return dialogs;
    }

    static bool hovered(const QQuickItem *item)
    {
        if (isA(item, "QQuickMouseArea"))
            return item->property("hoverEnabled").toBool() && item->property("containsMouse").toBool();
        if (isA(item, "QQuickControl") && item->property("hovered").toBool())
            return true;
        for (const QObject *child : item->children()) {
            if (isA(child, "QQuickHoverHandler") && child->property("enabled").toBool() && child->property("hovered").toBool())
                return true;
        }
        return false;
    }

    void checkDialogs()
    {
        for (int d : std::as_const(m_dialogs)) {
            const Node &dialog = node(d);
            const QString name = pathOf(dialog.item);
            for (const Popup &popup : std::as_const(m_popups)) {
                const int p = m_index.value(popup.item, -1);
                if (p < 0 || p == d || isAncestor(d, p) || node(p).paint < dialog.paint || node(p).opacity < 0.05)
                    continue;
                if (!node(p).rect.intersects(areaOf(d)))
                    continue;
                QStringList words;
                for (const Text &t : std::as_const(m_texts)) {
                    if (isAncestor(p, t.node))
                        words << textOf(node(t.node).item);
                }
                add(QStringLiteral("overDialog"), popup.item, words.join(QLatin1Char(' ')),
                    QStringLiteral("a %1 shown over the open dialog %2").arg(popup.toolTip ? QStringLiteral("tooltip") : QStringLiteral("popup"), name));
            }
            for (int i = 0; i < m_nodes.size(); ++i) {
                const Node &n = node(i);
                if (n.paint >= dialog.paint || i == d || isAncestor(d, i) || isAncestor(i, d) || !n.rect.intersects(areaOf(d)))
                    continue;
                if (!hovered(n.item))
                    continue;
                // The dialog's own backdrop takes the hover from everything under the dialog:
                // that is what keeps their tooltips away.
                if (isA(n.item, "QQuickMouseArea") && n.rect.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(dialog.rect))
                    continue;
                add(QStringLiteral("hoverUnderDialog"), n.item, textOf(n.item),
                    QStringLiteral("takes the pointer's hover under the open dialog %1: its tooltip and hover look stay over it").arg(name));
            }
        }
    }

    void checkFocusRing()
    {
        if (std::optional<LayoutFinding> finding = focusFinding(m_window, m_rendered))
            m_findings << *finding;
    }

    // The part of the screen the window may use (without the taskbar and panels), in the
    // window's coordinates; empty without a screen.
    static QRectF usableArea(const QQuickWindow *window)
    {
        const QScreen *screen = window->screen();
        return screen ? QRectF(screen->availableGeometry()).translated(-QPointF(window->position())) : QRectF();
    }

    QQuickWindow *m_window;
    QImage m_frame;
    // The frame as the window rendered it, in device pixels.
    QImage m_rendered;
    // The same scene drawn with every item's clip worked out afresh; null where the renderer
    // keeps no clips from earlier frames.
    QImage m_afresh;
    QRectF m_windowRect;
    QRectF m_usableRect;
    QList<Node> m_nodes;
    QHash<const QQuickItem *, int> m_index;
    QList<Popup> m_popups;
    QList<Cover> m_covers;
    QList<Text> m_texts;
    QList<int> m_dialogs;
    QSet<int> m_modalPopups;
    // The items a press can reach.
    QList<int> m_clickable;
    QList<LayoutFinding> m_findings;
    // The labels of controls already reported as unseen.
    QSet<int> m_unseenLabels;
    int m_paint = 0;
};

// The transitions an object runs: its root animations and the behaviors on its properties,
// and those of the objects it owns that are not items.
void collectTransitionsOf(QObject *object, QList<QObject *> &animations, QList<QObject *> &behaviors, int depth)
{
    for (QObject *child : object->children()) {
        if (qobject_cast<QQuickItem *>(child))
            continue;
        if (isA(child, "QQuickBehavior")) {
            auto *animation = child->property("animation").value<QObject *>();
            if (animation && animation->property("running").toBool() && animation->property("loops").toInt() == 1)
                behaviors << child;
        } else if (isA(child, "QQuickAbstractAnimation")) {
            if (!isA(child->parent(), "QQuickAnimationGroup") && child->property("running").toBool()
                && child->property("loops").toInt() == 1)
                animations << child;
        } else if (depth < 2) {
            collectTransitionsOf(child, animations, behaviors, depth + 1);
        }
    }
}

// The transitions the item runs on itself, not those of the items below it.
void collectOwnTransitions(QQuickItem *item, QList<QObject *> &animations, QList<QObject *> &behaviors)
{
    collectTransitionsOf(item, animations, behaviors, 0);
    // A behavior on a grouped property (anchors.topMargin, border.color) belongs to the group's
    // object, which the item does not own as a child.
    for (const char *group : {"anchors", "border"}) {
        const int index = item->metaObject()->indexOfProperty(group);
        if (index < 0)
            continue;
        if (QObject *object = item->metaObject()->property(index).read(item).value<QObject *>())
            collectTransitionsOf(object, animations, behaviors, 1);
    }
}

void collectTransitions(QQuickItem *item, QList<QObject *> &animations, QList<QObject *> &behaviors)
{
    collectOwnTransitions(item, animations, behaviors);
    for (QQuickItem *child : item->childItems())
        collectTransitions(child, animations, behaviors);
}

} // namespace

int transitionsMoving(QQuickItem *item)
{
    QList<QObject *> animations;
    QList<QObject *> behaviors;
    for (QQuickItem *up = item; up; up = up->parentItem())
        collectOwnTransitions(up, animations, behaviors);
    return int(animations.size() + behaviors.size());
}

int finishTransitions(QQuickWindow *window)
{
    QList<QObject *> animations;
    QList<QObject *> behaviors;
    collectTransitions(window->contentItem(), animations, behaviors);
    for (QObject *animation : std::as_const(animations))
        QMetaObject::invokeMethod(animation, "complete");
    // A behavior runs an animation of its own making, which complete() does not reach: the
    // property is given the value the behavior is heading for, with the behavior stepped aside.
    // (Written as the object's own property, not through QQmlProperty::write, which would drop
    // the binding that set it going.)
    for (QObject *behavior : std::as_const(behaviors)) {
        const QQmlProperty target = behavior->property("targetProperty").value<QQmlProperty>();
        QStringList path = target.name().split(QLatin1Char('.'));
        QObject *owner = target.object();
        while (owner && path.size() > 1)
            owner = owner->property(path.takeFirst().toLatin1()).value<QObject *>();
        if (!owner)
            continue;
        const QVariant enabled = behavior->property("enabled");
        behavior->setProperty("enabled", false);
        owner->setProperty(path.constFirst().toLatin1(), behavior->property("targetValue"));
        behavior->setProperty("enabled", enabled);
    }
    return int(animations.size() + behaviors.size());
}

QList<LayoutFinding> inspect(QQuickWindow *window)
{
    return inspect(window, window->grabWindow());
}

QList<LayoutFinding> inspectFocus(QQuickWindow *window)
{
    if (!window || !window->contentItem())
        return {};
    const std::optional<LayoutFinding> finding = focusFinding(window, window->grabWindow().convertToFormat(QImage::Format_RGB32));
    return finding ? QList<LayoutFinding>{*finding} : QList<LayoutFinding>{};
}

namespace {

// Qt Quick's software renderer keeps each item's clip as worked out when the item last changed,
// and works out afresh only what changed since: an item whose clip it got wrong (see
// qml/components/DriftingGlow.qml) is drawn where its clips hide it until the scene is worked out
// again from its root. Moving the root item by a fraction of a pixel has it do that; the frame
// then drawn is what the items ask for. The root is put back at once, drawn so once more: left
// for the window's next frame, that move would work the scene out afresh there too, and mend
// what the inspector is there to see. Empty for the other renderers, which keep no clips.
QImage drawnAfresh(QQuickWindow *window)
{
    QSGRendererInterface *renderer = window->rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::Software)
        return {};
    QQuickItem *root = window->contentItem();
    const qreal x = root->x();
    root->setX(x + 1e-4);
    QImage frame = window->grabWindow();
    root->setX(x);
    window->grabWindow();
    return frame;
}

} // namespace

QList<LayoutFinding> inspect(QQuickWindow *window, const QImage &frame)
{
    if (!window || !window->contentItem())
        return {};
    return Inspection(window, frame, drawnAfresh(window)).run();
}

QString pathOf(const QQuickItem *item)
{
    QStringList segments;
    const QQuickItem *root = item->window() ? item->window()->contentItem() : nullptr;
    for (const QQuickItem *up = item; up && up != root; up = up->parentItem()) {
        QString segment = up->objectName();
        if (segment.isEmpty())
            segment = idOf(up);
        if (segment.isEmpty() && (up == item || !isBasicType(up)))
            segment = typeName(up);
        else if (up == item)
            segment += QLatin1Char(':') + typeName(up);
        if (!segment.isEmpty())
            segments.prepend(segment);
    }
    return segments.join(QLatin1Char('/'));
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace LayoutInspector
