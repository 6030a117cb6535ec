#include "platform/sim/SimFrameSource.h"

#include "platform/Desktop.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimGraphics.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace platform::sim {

namespace {

constexpr double kTicksPerMs = double(SimFrameSource::kFrequency) / 1000.0;
constexpr double kNever = std::numeric_limits<double>::infinity();
// CreateDXGIFactory1 failing on a machine without DXGI.
constexpr long kFactoryFailed = long(0x80004005);

const char *const kKinds[] = {"frames", "intervals", "pointer", "idle", "lost"};

QJsonObject segmentToJson(const SimFrameSource::Segment &s)
{
    QJsonArray intervals;
    for (double ms : s.intervalsMs)
        intervals.append(ms);
    return {{QStringLiteral("kind"), QLatin1String(kKinds[int(s.kind)])},
            {QStringLiteral("ms"), s.ms},
            {QStringLiteral("hz"), s.hz},
            {QStringLiteral("jitterMs"), s.jitterMs},
            {QStringLiteral("stutterEvery"), s.stutterEvery},
            {QStringLiteral("stutterMs"), s.stutterMs},
            {QStringLiteral("accumulated"), qint64(s.accumulated)},
            {QStringLiteral("intervalsMs"), intervals}};
}

SimFrameSource::Segment segmentFromJson(const QJsonObject &o)
{
    SimFrameSource::Segment s;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    for (int i = 0; i < 5; ++i) {
        if (kind == QLatin1String(kKinds[i]))
            s.kind = SimFrameSource::Segment::Kind(i);
    }
    s.ms = o.value(QStringLiteral("ms")).toDouble(1000);
    s.hz = o.value(QStringLiteral("hz")).toDouble();
    s.jitterMs = o.value(QStringLiteral("jitterMs")).toDouble();
    s.stutterEvery = o.value(QStringLiteral("stutterEvery")).toInt();
    s.stutterMs = o.value(QStringLiteral("stutterMs")).toDouble();
    s.accumulated = quint32(o.value(QStringLiteral("accumulated")).toInteger(1));
    for (const QJsonValue &v : o.value(QStringLiteral("intervalsMs")).toArray())
        s.intervalsMs.append(v.toDouble());
    return s;
}

} // namespace

// One capture run: where it stands in the script. Times are milliseconds since the run began.
struct SimFrameSource::Run
{
    struct Present
    {
        double time = 0;
        quint32 accumulated = 1;
        bool pointerOnly = false;
    };

    quint64 id = 0;
    double originMs = 0;
    qint64 originTicks = 0;
    double cursor = 0; // the run's time as far as it has been consumed
    int opens = 0;
    Script script;
    double displayHz = 60;
    bool loop = false;

    int seg = -1; // past the last: idle for ever
    double segStart = 0;
    double segEnd = 0;
    double lastTime = 0; // the last present taken from this stretch, or its start
    qint64 k = 0; // presents taken from this stretch
    std::optional<Present> pending;

    const Segment *segment() const
    {
        return seg >= 0 && seg < script.segments.size() ? &script.segments.at(seg) : nullptr;
    }

    void enter(int index, double start)
    {
        seg = index;
        segStart = start;
        k = 0;
        lastTime = start;
        const Segment *s = segment();
        if (!s) {
            segEnd = kNever;
        } else if (s->kind == Segment::Kind::Intervals) {
            double sum = 0;
            for (double ms : s->intervalsMs)
                sum += std::max(ms, 0.0);
            segEnd = start + sum;
        } else {
            segEnd = start + std::max(s->ms, 0.0);
        }
        pending = nextPresent();
    }

    void nextSegment()
    {
        const int next = seg + 1;
        if (next < script.segments.size())
            enter(next, segEnd);
        else if (loop)
            enter(0, segEnd);
        else
            enter(int(script.segments.size()), segEnd);
    }

    double rateInterval(const Segment &s) const
    {
        const double hz = s.hz > 0 ? s.hz : displayHz;
        return 1000.0 / (hz > 0 ? hz : 60.0);
    }

    // The next present of the current stretch after the k taken, or none.
    std::optional<Present> nextPresent()
    {
        const Segment *s = segment();
        if (!s)
            return std::nullopt;
        const qint64 n = k + 1;
        double time = 0;
        switch (s->kind) {
        case Segment::Kind::Idle:
        case Segment::Kind::Lost:
            return std::nullopt;
        case Segment::Kind::Intervals:
            if (n > s->intervalsMs.size())
                return std::nullopt;
            time = lastTime + std::max(s->intervalsMs.at(n - 1), 0.0);
            break;
        case Segment::Kind::Frames:
        case Segment::Kind::Pointer: {
            const double base = rateInterval(*s);
            double gap = base;
            if (s->kind == Segment::Kind::Frames) {
                if (s->stutterEvery > 0 && n % s->stutterEvery == 0)
                    gap = s->stutterMs;
                else
                    gap = base + (n % 2 == 1 ? s->jitterMs : -s->jitterMs);
            }
            time = lastTime + std::max(gap, 0.001);
            break;
        }
        }
        if (time > segEnd)
            return std::nullopt;
        return Present{time, s->kind == Segment::Kind::Pointer ? 0u : std::max<quint32>(s->accumulated, 1), s->kind == Segment::Kind::Pointer};
    }

    void take()
    {
        lastTime = pending->time;
        ++k;
        pending = nextPresent();
    }

    // Moves past what lies behind the cursor: stretches that ended and presents nobody took.
    void sync()
    {
        for (;;) {
            if (cursor >= segEnd) {
                nextSegment();
                continue;
            }
            if (pending && pending->time <= cursor) {
                take();
                continue;
            }
            return;
        }
    }

    bool lost() const
    {
        const Segment *s = segment();
        return s && s->kind == Segment::Kind::Lost && cursor >= segStart;
    }

    qint64 ticksAt(double time) const { return originTicks + qint64(std::llround(time * kTicksPerMs)); }
};

class SimFrameSource::Duplication final : public DesktopDuplication
{
public:
    Duplication(SimFrameSource &source, quint64 runId, quint32 numerator, quint32 denominator)
        : m_source(source)
        , m_runId(runId)
        , m_numerator(numerator)
        , m_denominator(denominator)
    {
    }

    quint32 refreshNumerator() const override { return m_numerator; }
    quint32 refreshDenominator() const override { return m_denominator; }
    long acquireNextFrame(int timeoutMs, ComposedFrame *frame) override { return m_source.acquire(m_runId, timeoutMs, frame); }

private:
    SimFrameSource &m_source;
    quint64 m_runId;
    quint32 m_numerator;
    quint32 m_denominator;
};

SimFrameSource::SimFrameSource(const QString &path, SimClock &clock, SimDesktop &desktop, SimGraphics &graphics, SimFaults &faults)
    : m_file(path)
    , m_clock(clock)
    , m_desktop(desktop)
    , m_graphics(graphics)
    , m_faults(faults)
{
}

SimFrameSource::~SimFrameSource() = default;

void SimFrameSource::setScript(const Script &script)
{
    QJsonArray segments;
    for (const Segment &s : script.segments)
        segments.append(segmentToJson(s));
    m_file.update([&](QJsonObject &content) {
        content = {{QStringLiteral("segments"), segments},
                   {QStringLiteral("loop"), script.loop},
                   {QStringLiteral("unsupported"), script.unsupported},
                   {QStringLiteral("failedOpens"), script.failedOpens},
                   {QStringLiteral("refreshNumerator"), qint64(script.refreshNumerator)},
                   {QStringLiteral("refreshDenominator"), qint64(script.refreshDenominator)}};
        return true;
    });
}

SimFrameSource::Script SimFrameSource::script()
{
    const QJsonObject content = m_file.read();
    Script script;
    for (const QJsonValue &v : content.value(QStringLiteral("segments")).toArray())
        script.segments.append(segmentFromJson(v.toObject()));
    script.loop = content.value(QStringLiteral("loop")).toBool();
    script.unsupported = content.value(QStringLiteral("unsupported")).toBool();
    script.failedOpens = content.value(QStringLiteral("failedOpens")).toInt();
    script.refreshNumerator = quint32(content.value(QStringLiteral("refreshNumerator")).toInteger());
    script.refreshDenominator = quint32(content.value(QStringLiteral("refreshDenominator")).toInteger());
    return script;
}

quint64 SimFrameSource::runs()
{
    std::lock_guard lock(m_mutex);
    return m_runCount;
}

qint64 SimFrameSource::counterFrequency()
{
    auto run = std::make_unique<Run>();
    run->script = script();
    if (run->script.segments.isEmpty()) {
        // A machine without a script: the desktop presents at the display's rate for ever.
        run->script.segments.append(Segment{});
        run->script.loop = true;
    }
    double total = 0;
    for (const Segment &s : std::as_const(run->script.segments)) {
        if (s.kind == Segment::Kind::Intervals) {
            for (double ms : s.intervalsMs)
                total += std::max(ms, 0.0);
        } else {
            total += std::max(s.ms, 0.0);
        }
    }
    run->loop = run->script.loop && total > 0;
    run->displayHz = displayRefreshHz(foregroundMonitor()).value_or(60);
    run->originMs = m_clock.performanceCounterMs();
    run->originTicks = qint64(std::llround(run->originMs * kTicksPerMs));
    run->enter(0, 0);
    std::lock_guard lock(m_mutex);
    run->id = ++m_runCount;
    m_run = std::move(run);
    return kFrequency;
}

qint64 SimFrameSource::counter()
{
    std::unique_lock lock(m_mutex);
    if (!m_run) {
        lock.unlock();
        counterFrequency();
        lock.lock();
    }
    return m_run->ticksAt(m_run->cursor);
}

quintptr SimFrameSource::foregroundMonitor()
{
    const QList<MonitorInfo> monitors = m_desktop.monitors();
    if (const auto window = m_desktop.foregroundWindow()) {
        if (const auto monitor = m_desktop.monitorFromWindow(window->handle)) {
            for (qsizetype i = 0; i < monitors.size(); ++i) {
                if (monitors.at(i).rect == monitor->rect)
                    return quintptr(i) + 1;
            }
        }
    }
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (monitors.at(i).primary)
            return quintptr(i) + 1;
    }
    return 1;
}

std::optional<double> SimFrameSource::displayRefreshHz(quintptr monitor)
{
    qsizetype index = 0;
    for (const SimGraphics::Display &display : m_graphics.displays()) {
        if (!display.attached)
            continue;
        if (quintptr(++index) == monitor)
            return display.current.frequency > 1 ? double(display.current.frequency) : 60.0;
    }
    return std::nullopt;
}

long SimFrameSource::duplicateOutput(quintptr monitor, std::unique_ptr<DesktopDuplication> *duplication)
{
    duplication->reset();
    if (const auto f = m_faults.take(QStringLiteral("frames"), QStringLiteral("duplicateOutput"), QString()))
        return f->error != 0 ? f->error : DxgiStatus::NotCurrentlyAvailable;
    QList<GpuAdapterDesc> adapters;
    if (!m_graphics.enumerateAdapters(&adapters))
        return kFactoryFailed;
    // The outputs in the adapter walk's order: each adapter's attached displays.
    const QList<SimGraphics::Display> displays = m_graphics.displays();
    std::optional<SimGraphics::Display> found;
    for (qsizetype adapter = 0; adapter < adapters.size() && !found; ++adapter) {
        quintptr attached = 0;
        for (const SimGraphics::Display &display : displays) {
            if (!display.attached)
                continue;
            ++attached;
            if (display.adapter == adapter && attached == monitor) {
                found = display;
            }
        }
    }
    if (!found)
        return DxgiStatus::NotFound;

    std::lock_guard lock(m_mutex);
    if (!m_run)
        return DxgiStatus::NotCurrentlyAvailable;
    Run &run = *m_run;
    if (run.script.unsupported)
        return DxgiStatus::Unsupported;
    if (run.opens < run.script.failedOpens) {
        ++run.opens;
        return DxgiStatus::NotCurrentlyAvailable;
    }
    run.sync();
    if (run.lost())
        return DxgiStatus::NotCurrentlyAvailable;
    quint32 numerator = run.script.refreshNumerator;
    quint32 denominator = run.script.refreshDenominator;
    if (numerator == 0 && denominator == 0) {
        numerator = found->current.frequency > 1 ? found->current.frequency : 60;
        denominator = 1;
    }
    *duplication = std::make_unique<Duplication>(*this, run.id, numerator, denominator);
    return 0;
}

double SimFrameSource::waitUntil(double targetMs)
{
    double origin = 0;
    double allowed = 0;
    double from = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_run)
            return targetMs;
        origin = m_run->originMs;
        from = m_run->cursor;
        allowed = targetMs - from;
    }
    QElapsedTimer real;
    real.start();
    // With the real clock the wait lasts as long as the time it waits for. A held clock gets a
    // moment to be advanced; then the run stands where the clock stands.
    const double realLimit = m_clock.isManual() ? 2.0 : std::max(allowed, 0.0) + 20;
    for (;;) {
        const double now = m_clock.performanceCounterMs() - origin;
        if (now >= targetMs)
            return targetMs;
        const double spent = double(real.nsecsElapsed()) / 1e6;
        if (spent >= realLimit)
            return std::max(from, now);
        const double step = m_clock.isManual() ? 0.25 : std::min(targetMs - now, realLimit - spent);
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(std::max(step, 0.05) * 1000)));
    }
}

long SimFrameSource::acquire(quint64 runId, int timeoutMs, ComposedFrame *frame)
{
    std::unique_lock lock(m_mutex);
    if (!m_run || m_run->id != runId)
        return DxgiStatus::AccessLost;
    const double deadline = m_run->cursor + std::max(timeoutMs, 0);
    for (;;) {
        Run &run = *m_run;
        run.sync();
        if (run.lost())
            return DxgiStatus::AccessLost;
        const bool present = run.pending && run.pending->time <= deadline;
        const double target = present ? run.pending->time : std::min(deadline, run.segEnd);
        lock.unlock();
        const double reached = waitUntil(target);
        lock.lock();
        if (!m_run || m_run->id != runId)
            return DxgiStatus::AccessLost;
        Run &now = *m_run;
        now.cursor = std::max(now.cursor, reached);
        if (reached < target)
            return DxgiStatus::WaitTimeout;
        if (present && now.pending && now.pending->time == target) {
            frame->lastPresentTime = now.pending->pointerOnly ? 0 : now.ticksAt(now.pending->time);
            frame->accumulatedFrames = now.pending->accumulated;
            now.take();
            return 0;
        }
        if (now.cursor >= deadline)
            return DxgiStatus::WaitTimeout;
    }
}

void SimFrameSource::sleep(int ms)
{
    double target = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_run)
            return;
        target = m_run->cursor + std::max(ms, 0);
    }
    const double reached = waitUntil(target);
    std::lock_guard lock(m_mutex);
    if (m_run) {
        m_run->cursor = std::max(m_run->cursor, reached);
        m_run->sync();
    }
}

} // namespace platform::sim
