.pragma library
.import "../textLookup.js" as TextLookup
.import "../mirror.js" as Mirror
.import "values.js" as Values

// The live checks of the machine that the sidebar's status card, its diagnostics popup and the
// header bar's status pill show. Each reads the service's statistics, gathered by the caller into
// one object:
//   { cpuUsage (fraction, 1 = 100 %), ramTotalGb, ramUsedGb, gpuTempAvailable, gpuTemp (°C),
//     latencyAvailable, networkLatency (ms), cpuSampleValid }
// A figure that was not measured is never a problem: the processor until the service has two
// samples (cpuSampleValid false; a missing flag counts as measured), memory while its total is
// not above 0, and the GPU temperature and latency while they are not available.

var cpuBusyFraction = 0.8 // at or above: the processor is under pressure
var minFreeRamGb = 2 // below: memory is short
var gpuHotCelsius = 80 // above: the GPU runs hot
var slowLatencyMs = 100 // above: the network is slow

function number(value) {
    return Values.number(value)
}

function stats(cpuUsage, ramTotalGb, ramUsedGb, gpuTempAvailable, gpuTemp, latencyAvailable, networkLatency,
               cpuSampleValid) {
    return {
        cpuSampleValid: cpuSampleValid,
        cpuUsage: cpuUsage,
        ramTotalGb: ramTotalGb,
        ramUsedGb: ramUsedGb,
        gpuTempAvailable: gpuTempAvailable,
        gpuTemp: gpuTemp,
        latencyAvailable: latencyAvailable,
        networkLatency: networkLatency
    }
}

function freeRamGb(s) {
    return number(s.ramTotalGb) - number(s.ramUsedGb)
}

function cpuKnown(s) {
    return s.cpuSampleValid !== false
}

function ramKnown(s) {
    return number(s.ramTotalGb) > 0
}

function cpuBusy(s) {
    return cpuKnown(s) && number(s.cpuUsage) >= cpuBusyFraction
}

function ramShort(s) {
    return ramKnown(s) && freeRamGb(s) < minFreeRamGb
}

function gpuHot(s) {
    return s.gpuTempAvailable === true && number(s.gpuTemp) > gpuHotCelsius
}

function networkSlow(s) {
    return s.latencyAvailable === true && number(s.networkLatency) > slowLatencyMs
}

// The four checks of the status card: which fail, how many, and whether all are fine.
function checks(s) {
    const result = { cpu: cpuBusy(s), ram: ramShort(s), gpu: gpuHot(s), network: networkSlow(s) }
    result.issueCount = (result.cpu ? 1 : 0) + (result.ram ? 1 : 0) + (result.gpu ? 1 : 0) + (result.network ? 1 : 0)
    result.allOk = result.issueCount === 0
    return result
}

// The health fraction as a whole percent, halves up, limited to 0…100; no number gives 0.
function healthScore(health) {
    const n = Number(health)
    if (!isFinite(n))
        return 0
    return Math.min(100, Math.max(0, Math.round(n * 100)))
}

// The share of the health bar that is filled: never less than a sliver.
function barFraction(score) {
    return Math.max(0.04, score / 100)
}

// "Optimized · 87%" or "Needs attention · 2".
function statusText(tr, result, score) {
    if (result.allOk)
        return tr("dash.optimized") + " \u00b7 " + score + "%"
    return tr("dash.needsAttention") + " \u00b7 " + result.issueCount
}

function withFigure(tr, key, value, decimals) {
    return TextLookup.fillMarker(tr(key), 1, Mirror.roundedText(number(value), decimals))
}

// The popup's rows, in the order processor, memory, GPU temperature, network: whether each is
// fine and its text for either case.
function diagRows(tr, s) {
    const cpuPercent = number(s.cpuUsage) * 100
    const free = freeRamGb(s)
    const gpuKnown = s.gpuTempAvailable === true
    const latencyKnown = s.latencyAvailable === true
    return [
        {
            isOk: !cpuBusy(s),
            okText: cpuKnown(s) ? withFigure(tr, "diag.cpuOk", cpuPercent, 0) : tr("diag.cpuNa"),
            badText: withFigure(tr, "diag.cpuHigh", cpuPercent, 0)
        },
        {
            isOk: !ramShort(s),
            okText: ramKnown(s) ? withFigure(tr, "diag.ramOk", free, 1) : tr("diag.ramNa"),
            badText: withFigure(tr, "diag.ramLow", free, 1)
        },
        {
            isOk: !gpuHot(s),
            okText: gpuKnown ? withFigure(tr, "diag.gpuOk", s.gpuTemp, 0) : tr("diag.gpuNa"),
            badText: withFigure(tr, "diag.gpuHot", s.gpuTemp, 0)
        },
        {
            isOk: !networkSlow(s),
            okText: latencyKnown ? withFigure(tr, "diag.netOk", s.networkLatency, 0) : tr("diag.netNa"),
            badText: withFigure(tr, "diag.netBad", s.networkLatency, 0)
        }
    ]
}

// The resources under pressure that the header bar names, always in the order CPU, RAM, GPU.
// A figure counts only when it was measured, as in the status card.
function pressureNames(s) {
    const names = []
    if (cpuBusy(s))
        names.push("CPU")
    if (ramShort(s))
        names.push("RAM")
    if (gpuHot(s))
        names.push("GPU")
    return names
}

// The header's pill: "optimizing" while a run goes on (pressure is expected then), else "issues"
// while a resource is under pressure, else "stable".
function pillState(isOptimizing, names) {
    if (isOptimizing === true)
        return "optimizing"
    return names.length > 0 ? "issues" : "stable"
}

function pillText(tr, state, names) {
    if (state === "optimizing")
        return tr("lbl.optimizing")
    if (state === "issues")
        return tr("lbl.issues") + names.join(", ")
    return tr("lbl.systemStable")
}

// Theme colour name of the pill's dot and text.
function pillColourName(state) {
    if (state === "optimizing")
        return "warning"
    return state === "issues" ? "danger" : "neonGreen"
}
