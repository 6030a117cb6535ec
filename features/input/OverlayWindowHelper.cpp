#include "features/input/OverlayWindowHelper.h"

#include "platform/Machine.h"
#include "platform/NativeWindow.h"
#include "platform/Win32Error.h"
#include "features/input/OverlayPlacement.h"
#include "features/input/SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

constexpr quint32 kVkF12 = 0x7B;
constexpr int kVkLeftButton = 1;
constexpr int kVkRightButton = 2;

const QString kXKey = QStringLiteral("fpsOverlay/x");
const QString kYKey = QStringLiteral("fpsOverlay/y");
const QString kLockedKey = QStringLiteral("fpsOverlay/locked");
const QString kOpacityKey = QStringLiteral("fpsOverlay/opacity");

double clampedOpacity(double value)
{
    if (value > 1.0)
        return 1.0;
    return value >= 0.3 ? value : 0.3; // also when it is not a number
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QRect toQRect(const platform::ScreenRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

OverlayWindowHelper::OverlayWindowHelper(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
    bool ok = false;
    m_debug = qEnvironmentVariable("PACEFIRE_OVERLAY_DEBUG").toInt(&ok) > 0 && ok;
    const SettingsFile settings(settingsStorePath());
    m_locked = settings.value(kLockedKey, false).toBool();
    if (settings.contains(kOpacityKey)) {
        const double stored = settings.value(kOpacityKey).toDouble(&ok);
        m_opacity = clampedOpacity(ok ? stored : std::nan(""));
    }
    m_keepOnTopTimer.setInterval(2000);
    connect(&m_keepOnTopTimer, &QTimer::timeout, this, &OverlayWindowHelper::keepOnTopTick);
    m_dragTimer.setInterval(8);
    m_dragTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dragTimer, &QTimer::timeout, this, &OverlayWindowHelper::dragPoll);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &OverlayWindowHelper::teardown);
    if (qGuiApp) {
        const auto checkSoon = [this] { QTimer::singleShot(500, this, &OverlayWindowHelper::keepOnScreen); };
        connect(qGuiApp, &QGuiApplication::screenAdded, this, checkSoon);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, checkSoon);
    }
}

OverlayWindowHelper::~OverlayWindowHelper()
{
    teardown();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void OverlayWindowHelper::attach(QWindow *overlay, QWindow *anchor)
{
    m_anchor = anchor;
    if (overlay == m_overlay)
        return;
    if (m_overlay)
        disconnect(m_overlay, nullptr, this, nullptr);
    m_overlay = overlay;
    if (!overlay)
        return;
    connect(overlay, &QWindow::visibleChanged, this, &OverlayWindowHelper::onVisibleChanged);
    connect(overlay, &QObject::destroyed, this, &OverlayWindowHelper::onOverlayDestroyed);
}

// ---- Styles and stacking ----

void OverlayWindowHelper::applyLockState()
{
    if (!m_overlay)
        return;
    if (m_overlay->flags().testFlag(Qt::WindowTransparentForInput) != m_locked)
        m_overlay->setFlag(Qt::WindowTransparentForInput, m_locked);
    correctStyles();
}

void OverlayWindowHelper::correctStyles()
{
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    if (!native)
        return;
    using namespace platform::ExStyle;
    const quint32 before = native->exStyle();
    quint32 style = (before & ~AppWindow) | NoActivate | ToolWindow;
    if (m_locked)
        style |= Layered | Transparent;
    else
        style &= ~Transparent;
    if (style == before || !native->setExStyle(style))
        return;
    if ((style & Layered) && !(before & Layered))
        native->setLayeredAlpha(255);
    native->applyFrameChange();
    trace(QStringLiteral("styles corrected"));
}

void OverlayWindowHelper::keepOnTop()
{
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    if (!native)
        return;
    // A menu or tooltip of the program stays above the overlay.
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && (window->type() == Qt::Popup || window->type() == Qt::ToolTip))
            return;
    }
    native->keepTopmost();
}

void OverlayWindowHelper::keepOnTopTick()
{
    if (!m_overlay || !m_overlay->isVisible()) {
        m_keepOnTopTimer.stop();
        return;
    }
    keepOnTop();
    if (!m_dragging)
        keepOnScreen();
}

// ---- Placement ----

void OverlayWindowHelper::placeAt(QPoint physicalTopLeft, const ScreenArea &area)
{
    const QPoint topLeft = clampIntoMonitor(physicalTopLeft, physicalSize(m_overlay->size(), area.ratio), area);
    const QPoint logical = logicalPosition(topLeft, area);
    if (m_overlay->position() != logical)
        m_overlay->setPosition(logical);
}

void OverlayWindowHelper::moveToDefault()
{
    const QList<ScreenArea> areas = currentScreenAreas();
    if (!m_overlay || areas.isEmpty())
        return;
    QScreen *screen = m_anchor && m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    const auto found = std::find_if(areas.cbegin(), areas.cend(), [&](const ScreenArea &a) { return a.screen == screen; });
    const ScreenArea &area = found != areas.cend() ? *found : areas.first();
    placeAt(defaultPhysicalPosition(area, physicalSize(m_overlay->size(), area.ratio)), area);
}

void OverlayWindowHelper::prepareShow()
{
    if (!m_overlay)
        return;
    m_overlay->create();
    applyLockState();
    const QList<ScreenArea> areas = currentScreenAreas();
    const SettingsFile settings(settingsStorePath());
    if (settings.contains(kXKey) && settings.contains(kYKey)) {
        const QPoint saved(settings.value(kXKey).toInt(), settings.value(kYKey).toInt());
        for (const ScreenArea &area : areas) {
            const QSize size = physicalSize(m_overlay->size(), area.ratio);
            if (area.monitor.contains({saved.x() + size.width() / 2, saved.y() + size.height() / 2})) {
                placeAt(saved, area);
                trace(QStringLiteral("restored saved position"));
                return;
            }
        }
    }
    moveToDefault();
    trace(QStringLiteral("default position"));
}

void OverlayWindowHelper::keepOnScreen()
{
    if (!m_overlay || !m_overlay->isVisible() || m_dragging)
        return;
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    const std::optional<platform::ScreenRect> rect = native ? native->rect() : std::nullopt;
    if (!rect)
        return;
    const QList<ScreenArea> areas = currentScreenAreas();
    const qsizetype index = areaContaining(areas, {(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2});
    if (index < 0) {
        moveToDefault();
        trace(QStringLiteral("off screen: default position"));
        return;
    }
    const platform::ScreenRect &m = areas.at(index).monitor;
    if (rect->left < m.left || rect->top < m.top || rect->right > m.right || rect->bottom > m.bottom)
        placeAt({rect->left, rect->top}, areas.at(index));
}

void OverlayWindowHelper::resetPosition()
{
    SettingsFile settings(settingsStorePath());
    settings.remove(kXKey);
    settings.remove(kYKey);
    if (m_overlay && m_overlay->isVisible())
        moveToDefault();
    trace(QStringLiteral("position reset"));
}

// ---- Showing and hiding ----

void OverlayWindowHelper::onVisibleChanged(bool visible)
{
    if (visible) {
        correctStyles();
        keepOnTop();
        if (!m_hotkeyRegistered)
            registerHotkey();
        m_keepOnTopTimer.start();
        QTimer::singleShot(0, this, &OverlayWindowHelper::keepOnScreen);
        trace(QStringLiteral("shown"));
        return;
    }
    m_keepOnTopTimer.stop();
    endDrag();
    unregisterHotkey();
    trace(QStringLiteral("hidden"));
}

void OverlayWindowHelper::onOverlayDestroyed()
{
    m_keepOnTopTimer.stop();
    m_dragTimer.stop();
    unregisterHotkey();
    if (m_dragging) {
        m_dragging = false;
        emit draggingChanged();
    }
}

void OverlayWindowHelper::teardown()
{
    m_keepOnTopTimer.stop();
    m_dragTimer.stop();
    unregisterHotkey();
    if (m_overlay && m_overlay->isVisible())
        m_overlay->hide();
}

// ---- The lock hotkey ----

void OverlayWindowHelper::registerHotkey()
{
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    if (!native)
        return;
    using namespace platform::HotkeyModifier;
    // Another program may hold the combination; the next showing tries again.
    if (platform::desktop().registerHotKey(native->handle(), kHotkeyId, Control | Shift | NoRepeat, kVkF12)
        != platform::win32::Success) {
        return;
    }
    m_hotkeyWindow = native->handle();
    m_hotkeyRegistered = true;
    emit hotkeyRegisteredChanged();
}

void OverlayWindowHelper::unregisterHotkey()
{
    if (!m_hotkeyRegistered)
        return;
    platform::desktop().unregisterHotKey(m_hotkeyWindow, kHotkeyId);
    m_hotkeyWindow = 0;
    m_hotkeyRegistered = false;
    emit hotkeyRegisteredChanged();
}

bool OverlayWindowHelper::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    if (!m_hotkeyRegistered)
        return false;
    platform::WindowHandle window = 0;
    int id = 0;
    if (!platform::desktop().hotkeyMessage(eventType, message, &window, &id) || id != kHotkeyId || window != m_hotkeyWindow)
        return false;
    setLocked(!m_locked);
    if (result)
        *result = 0;
    return true;
}

// ---- Lock and opacity ----

void OverlayWindowHelper::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    // Locking ends a drag, which keeps the place it reached.
    if (locked)
        endDrag();
    m_locked = locked;
    SettingsFile(settingsStorePath()).setValue(kLockedKey, m_locked);
    if (m_overlay)
        applyLockState();
    trace(m_locked ? QStringLiteral("locked") : QStringLiteral("unlocked"));
    emit lockedChanged();
}

void OverlayWindowHelper::setOpacity(double opacity)
{
    const double value = clampedOpacity(opacity);
    if (qFuzzyCompare(value, m_opacity))
        return;
    m_opacity = value;
    SettingsFile(settingsStorePath()).setValue(kOpacityKey, m_opacity);
    emit opacityChanged();
}

// ---- Dragging ----

bool OverlayWindowHelper::primaryButtonDown() const
{
    platform::Desktop &desktop = platform::desktop();
    return desktop.keyDown(desktop.mouseButtonsSwapped() ? kVkRightButton : kVkLeftButton);
}

void OverlayWindowHelper::beginDrag()
{
    if (m_locked || !m_overlay || !m_overlay->isVisible())
        return;
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    const std::optional<platform::ScreenRect> rect = native ? native->rect() : std::nullopt;
    platform::ScreenPoint cursor;
    if (!rect || !platform::desktop().cursorPos(&cursor))
        return;
    m_originCursor = {cursor.x, cursor.y};
    m_originTopLeft = {rect->left, rect->top};
    m_buttonSeenDown = primaryButtonDown();
    m_captureSeen = native->hasMouseCapture();
    m_outside.invalidate();
    m_dragTimer.start();
    if (!m_dragging) {
        m_dragging = true;
        emit draggingChanged();
    }
    trace(m_buttonSeenDown ? QStringLiteral("drag started") : QStringLiteral("drag started (button state unreadable)"));
}

void OverlayWindowHelper::dragMove()
{
    if (!m_dragging || !m_overlay)
        return;
    platform::ScreenPoint cursor;
    if (!platform::desktop().cursorPos(&cursor))
        return;
    const QPoint topLeft = QPoint(cursor.x, cursor.y) + (m_originTopLeft - m_originCursor);
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    const std::optional<platform::ScreenRect> rect = native ? native->rect() : std::nullopt;
    const qreal ratio = m_overlay->screen() ? m_overlay->screen()->devicePixelRatio() : 1.0;
    const QSize size = rect ? QSize(rect->right - rect->left, rect->bottom - rect->top) : physicalSize(m_overlay->size(), ratio);
    const QList<ScreenArea> areas = currentScreenAreas();
    qsizetype index = areaContaining(areas, topLeft + QPoint(size.width() / 2, size.height() / 2));
    if (index < 0)
        index = nearestArea(areas, {cursor.x, cursor.y});
    if (index >= 0)
        placeAt(topLeft, areas.at(index));
}

void OverlayWindowHelper::dragPoll()
{
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    const bool down = primaryButtonDown();
    const bool capture = native && native->hasMouseCapture();
    if (capture)
        m_captureSeen = true;
    // A release the overlay never saw (the game held the mouse) still ends the drag.
    if (!down && (m_buttonSeenDown || (m_captureSeen && !capture) || (m_outside.isValid() && m_outside.elapsed() > 999))) {
        trace(QStringLiteral("drag: button up"));
        endDrag();
        return;
    }
    m_buttonSeenDown = down;
    dragMove();
    if (down)
        return;
    platform::ScreenPoint cursor;
    const std::optional<platform::ScreenRect> rect = native ? native->rect() : std::nullopt;
    const bool outside = rect && platform::desktop().cursorPos(&cursor) && !rect->contains(cursor);
    if (!outside)
        m_outside.invalidate();
    else if (!m_outside.isValid())
        m_outside.start();
}

void OverlayWindowHelper::endDrag()
{
    if (!m_dragging)
        return;
    dragMove();
    m_dragTimer.stop();
    m_dragging = false;
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    if (const std::optional<platform::ScreenRect> rect = native ? native->rect() : std::nullopt) {
        SettingsFile settings(settingsStorePath());
        settings.setValue(kXKey, rect->left);
        settings.setValue(kYKey, rect->top);
    }
    trace(QStringLiteral("dragged"));
    emit draggingChanged();
}

// ---- Diagnostics ----

QVariantMap OverlayWindowHelper::nativeState() const
{
    const std::unique_ptr<platform::NativeWindow> native = platform::NativeWindow::of(m_overlay);
    QVariantMap state{{QStringLiteral("hasWindow"), native != nullptr}};
    if (!native)
        return state;
    using namespace platform::ExStyle;
    const quint32 style = native->exStyle();
    state.insert(QStringLiteral("exStyle"), QString::number(style, 16));
    state.insert(QStringLiteral("noActivate"), (style & NoActivate) != 0);
    state.insert(QStringLiteral("toolWindow"), (style & ToolWindow) != 0);
    state.insert(QStringLiteral("topmost"), (style & Topmost) != 0);
    state.insert(QStringLiteral("layered"), (style & Layered) != 0);
    state.insert(QStringLiteral("transparent"), (style & Transparent) != 0);
    state.insert(QStringLiteral("appWindow"), (style & AppWindow) != 0);
    state.insert(QStringLiteral("owned"), native->isOwned());
    state.insert(QStringLiteral("visible"), native->isVisible());
    state.insert(QStringLiteral("foreground"), native->isForeground());
    if (const std::optional<platform::ScreenRect> rect = native->rect())
        state.insert(QStringLiteral("rect"), toQRect(*rect));
    return state;
}

void OverlayWindowHelper::trace(const QString &event) const
{
    if (!m_debug)
        return;
    const QVariantMap state = nativeState();
    const auto flag = [&](const char *key) { return yesNo(state.value(QString::fromLatin1(key)).toBool()); };
    const QRect rect = state.value(QStringLiteral("rect")).toRect();
    const QString rectText = state.contains(QStringLiteral("rect"))
        ? QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
        : QString();
    const QStringList items{QStringLiteral("[overlay]"), event,
                            QStringLiteral("locked"), yesNo(m_locked),
                            QStringLiteral("hotkey"), yesNo(m_hotkeyRegistered),
                            QStringLiteral("exStyle"), state.value(QStringLiteral("exStyle")).toString(),
                            QStringLiteral("noActivate"), flag("noActivate"),
                            QStringLiteral("toolWindow"), flag("toolWindow"),
                            QStringLiteral("topmost"), flag("topmost"),
                            QStringLiteral("layered"), flag("layered"),
                            QStringLiteral("transparent"), flag("transparent"),
                            QStringLiteral("owned"), flag("owned"),
                            QStringLiteral("foreground"), flag("foreground"),
                            QStringLiteral("rect"), rectText};
    qDebug("%s", qPrintable(items.join(QLatin1Char(' '))));
}
