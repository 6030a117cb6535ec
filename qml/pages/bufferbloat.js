.pragma library
.import "networkTests.js" as Net

// The bufferbloat card's decisions: its number formats, status line, result table, verdict,
// chart bands and grade scale. Texts in both languages, chosen by `lang`; colours as the names of
// the window's theme colours. The service grades; this file only explains its map.

var pick = Net.pick
var asMap = Net.asMap
var asList = Net.asList
var isNumber = Net.isNumber

function missing(v) {
    return !isNumber(v) || v < 0
}

// ---- Number formats (decimal units) ----

function mb(bytes) {
    if (missing(bytes))
        return "N/A"
    if (bytes < 10000000)
        return Net.oneDecimal(bytes / 1000000) + " MB"
    return Math.round(bytes / 1000000) + " MB"
}

function mbps(value) {
    if (missing(value))
        return "N/A"
    return "\u2248 " + (value < 10 ? Net.oneDecimal(value) : String(Math.round(value))) + " Mb/s"
}

function secs(value) {
    if (missing(value))
        return "N/A"
    return Net.oneDecimal(value) + " s"
}

function plusMs(value) {
    if (missing(value))
        return "N/A"
    return "+" + Net.ms(value)
}

function plannedSeconds(bb) {
    var s = asMap(bb).plannedSec
    return isNumber(s) ? Math.round(s) : 0
}

function bytesOf(v) {
    return isNumber(v) ? v : 0
}

// ---- Card texts ----

function dataUse(lang, bb) {
    bb = asMap(bb)
    var server = bb.server ? String(bb.server) : Net.defaultSpeedTestHost
    return pick(lang, "Test korzysta z serwerów Cloudflare (", "The test uses Cloudflare's servers (") + server
        + pick(lang, "): pobiera najwyżej ok. ", "): it downloads at most about ") + mb(bb.capDownloadBytes)
        + pick(lang, " i wysyła najwyżej ok. ", " and uploads at most about ") + mb(bb.capUploadBytes)
        + pick(lang, ", łącznie przez ok. ", ", for about ") + plannedSeconds(bb)
        + pick(lang, " s. W tym czasie inne pobierania, filmy i gry w tej sieci działają wolniej. Jeśli Windows oznacza łącze jako taryfowe (z limitem danych) albo nie potrafi tego stwierdzić, test najpierw poprosi o dodatkowe potwierdzenie.",
               " s in total. Meanwhile other downloads, videos and games on this network slow down. If Windows marks the connection as metered (with a data limit), or cannot tell, the test asks for an extra confirmation first.")
}

function gameWarning(lang, game, bb) {
    return pick(lang, "Działa gra (", "A game is running (") + game + pick(lang, "). Test na ok. ", "). For about ") + plannedSeconds(bb)
        + pick(lang, " s w pełni obciąży łącze i podniesie ping w grze. Uruchom go po zakończeniu gry.",
               " s the test fills the line and raises the game's ping. Run it after you finish playing.")
}

function meteredTitle(lang, bb) {
    return asMap(bb).meteredReason === "metered" ? pick(lang, "Połączenie taryfowe", "Metered connection")
                                                 : pick(lang, "Nie wiadomo, czy łącze ma limit danych", "Unknown whether the connection has a data limit")
}

function meteredText(lang, bb) {
    bb = asMap(bb)
    var first = bb.meteredReason === "metered"
        ? pick(lang, "Windows oznacza to połączenie jako taryfowe (z limitem danych).", "Windows marks this connection as metered (with a data limit).")
        : pick(lang, "Windows nie podał, czy to połączenie jest taryfowe (z limitem danych).", "Windows did not say whether this connection is metered (with a data limit).")
    return first + pick(lang, " Test zużyje do ok. ", " The test uses up to about ") + mb(bytesOf(bb.capDownloadBytes) + bytesOf(bb.capUploadBytes))
        + pick(lang, " danych. Uruchomić mimo to?", " of data. Run it anyway?")
}

function phaseLabel(lang, phase) {
    switch (phase) {
    case "idle": return pick(lang, "spoczynek", "rest")
    case "download": return pick(lang, "pobieranie", "download")
    case "upload": return pick(lang, "wysyłanie", "upload")
    case "finishing": return pick(lang, "ostatnie pingi", "last pings")
    }
    return ""
}

function phaseCodeLabel(lang, code) {
    switch (code) {
    case 1: return pick(lang, "pobieranie (rozruch, nieliczony)", "download (warm-up, not counted)")
    case 2: return pick(lang, "pobieranie", "download")
    case 3: return pick(lang, "wysyłanie (rozruch, nieliczony)", "upload (warm-up, not counted)")
    case 4: return pick(lang, "wysyłanie", "upload")
    }
    return pick(lang, "spoczynek", "rest")
}

function dataUsed(bb) {
    bb = asMap(bb)
    return bytesOf(asMap(bb.download).bytes) + bytesOf(asMap(bb.upload).bytes)
}

function statusLine(lang, bb) {
    bb = asMap(bb)
    if (bb.state === "running") {
        var line = pick(lang, "Faza: ", "Phase: ") + phaseLabel(lang, bb.phase)
        if (bb.phase !== "finishing")
            line += Net.separator + Math.floor(Net.num(bb.phaseElapsedSec, 0)) + " / " + Math.round(Net.num(bb.phaseSeconds, 0)) + " s"
        return line + Net.separator + pick(lang, "dane: ", "data: ") + mb(dataUsed(bb))
    }
    if (bb.state === "cancelled")
        return pick(lang, "Test przerwany po ", "Test stopped after ") + secs(bb.elapsedSec)
            + pick(lang, ". Liczby dotyczą tylko tego czasu, więc nie ma oceny.", ". The numbers cover only that time, so there is no grade.")
    return pick(lang, "Wynik z ", "Result from ") + secs(bb.elapsedSec) + Net.separator + pick(lang, "zużyte dane: ", "data used: ") + mb(dataUsed(bb))
}

function errorText(lang, d) {
    d = asMap(d)
    switch (d.error) {
    case "dns": return pick(lang, "nie znaleziono serwera (brak internetu albo kłopot z DNS)", "the server was not found (no internet, or a DNS problem)")
    case "connection": return pick(lang, "połączenie z serwerem zostało odrzucone lub zerwane", "the connection to the server was refused or dropped")
    case "tls": return pick(lang, "nie udało się nawiązać bezpiecznego połączenia (TLS); często blokuje je antywirus albo sieć firmowa",
                            "no secure (TLS) connection could be made; antivirus or a company network often blocks it")
    case "timeout": return pick(lang, "serwer nie odpowiedział na czas", "the server did not answer in time")
    case "proxy": return pick(lang, "błąd serwera proxy", "a proxy error")
    case "http": {
        var status = isNumber(d.httpStatus) && d.httpStatus !== 0 ? String(d.httpStatus) : "?"
        return pick(lang, "serwer odmówił (HTTP ", "the server refused (HTTP ") + status + ")"
    }
    }
    return pick(lang, "nie dotarły żadne dane", "no data arrived")
}

function statusText(lang, d) {
    d = asMap(d)
    switch (d.status) {
    case "notRun": return pick(lang, "obciążenie nie zostało uruchomione", "the load was not started")
    case "noReference": return pick(lang, "brak pomiaru w spoczynku, z którym można porównać", "there is no reading at rest to compare with")
    case "loadFailed": return pick(lang, "obciążenie nie ruszyło: ", "the load did not start: ") + errorText(lang, d)
    case "tooShort":
        if (d.capReached === true)
            return pick(lang, "limit danych testu wyczerpał się już po ", "the test's data cap ran out after just ") + secs(d.seconds)
                + pick(lang, ", to za krótko na ocenę (łącze jest bardzo szybkie)", ", too short to judge (the line is very fast)")
        return pick(lang, "obciążenie trwało za krótko, żeby je ocenić", "the load lasted too briefly to judge")
    case "loadTooSmall":
        return pick(lang, "przesłano tylko ", "only ") + mb(d.bytes)
            + pick(lang, ": łącze jest zbyt wolne albo coś ogranicza ruch, więc nie wiadomo, czy w ogóle było pełne",
                   " moved: the line is too slow or something throttles the traffic, so it is unclear whether it was ever full")
    case "lostUnderLoad":
        return pick(lang, "pod obciążeniem zginęła ponad połowa pingów (", "more than half of the pings were lost under load (")
            + Net.percent(asMap(d.stats).lossPercent)
            + pick(lang, "). Tak bywa przy bardzo silnym bufferbloat, ale niektóre routery po prostu odrzucają ping, gdy są zajęte, więc oceny nie ma",
                   "). Severe bufferbloat does this, but some routers simply drop ping while busy, so there is no grade")
    }
    return ""
}

function goodGrade(g) {
    return g === "A+" || g === "A"
}

function verdictNotes(lang, d, u) {
    var notes = []
    if (d.status && d.status !== "judged")
        notes.push(pick(lang, "Pobieranie: ", "Download: ") + statusText(lang, d) + ".")
    if (u.status && u.status !== "judged")
        notes.push(pick(lang, "Wysyłanie: ", "Upload: ") + statusText(lang, u) + ".")
    var parts = []
    if (d.lossy === true)
        parts.push(pick(lang, "pobieranie ", "download ") + Net.percent(asMap(d.stats).lossPercent))
    if (u.lossy === true)
        parts.push(pick(lang, "wysyłanie ", "upload ") + Net.percent(asMap(u.stats).lossPercent))
    if (parts.length > 0)
        notes.push(pick(lang, "Pod obciążeniem ginęły też pingi (", "Pings were also lost under load (") + parts.join(", ")
                   + pick(lang, "). Przepełniony bufor odrzuca pakiety, co w grze widać jako utratę pakietów.",
                          "). An overflowing buffer drops packets, which a game shows as packet loss."))
    return notes
}

function directionBad(x) {
    return x.status === "judged" ? !goodGrade(x.grade) : x.status === "lostUnderLoad"
}

// The verdict banner of a finished test: {tint, icon, title, body, tips} or null.
function verdictInfo(lang, bb) {
    bb = asMap(bb)
    var d = asMap(bb.download)
    var u = asMap(bb.upload)
    var r = asMap(bb.idleStats)
    var notes = verdictNotes(lang, d, u)
    if (bb.verdict === "noReplies") {
        var body = pick(lang, "W spoczynku odpowiedziało ", "At rest only ") + Net.num(r.received, 0) + pick(lang, " z ", " of ") + Net.num(r.sent, 0)
            + pick(lang, " pingów, więc nie ma z czym porównać.", " pings were answered, so there is nothing to compare with.")
        if (!d.status || d.status === "notRun")
            body += pick(lang, " Obciążenia nie uruchomiono, żeby nie zużywać danych na darmo.", " The load was not started, so no data was spent for nothing.")
        else
            body += pick(lang, " Wyniki pod obciążeniem nie mają punktu odniesienia, więc nie ma oceny.", " The readings under load have no reference, so there is no grade.")
        return { tint: "danger", icon: "warning", title: pick(lang, "Nie da się ocenić: ping bez odpowiedzi", "Cannot judge: ping got no answers"),
                 body: body, tips: [pick(lang, "Sprawdź, czy komputer jest połączony z internetem.", "Check that the PC is connected to the internet."),
                                    pick(lang, "Zapora lub sieć firmowa może blokować ping.", "A firewall or a company network may block ping.")] }
    }
    if (bb.verdict === "notJudged")
        return { tint: "warning", icon: "info", title: pick(lang, "Opóźnienia pod obciążeniem nie da się ocenić", "Latency under load cannot be judged"),
                 body: notes.join(" "), tips: [] }
    if (bb.verdict !== "judged" && bb.verdict !== "partial")
        return null

    var partial = bb.verdict === "partial"
    var worstUp = bb.worstDirection === "upload"
    var W = worstUp ? u : d
    var O = worstUp ? d : u
    var G = bb.grade ? String(bb.grade) : ""
    var good = goodGrade(G)
    var dBad = directionBad(d)
    var uBad = directionBad(u)
    var otherLost = partial && O.status === "lostUnderLoad"
    var anyLossy = (d.status === "judged" && d.lossy === true) || (u.status === "judged" && u.lossy === true)
    var clean = good && !anyLossy

    var title
    if (partial && worstUp)
        title = pick(lang, "Wysyłanie: ocena ", "Upload: grade ") + G + ". " + pick(lang, "Pobierania nie oceniono", "Download not graded")
    else if (partial)
        title = pick(lang, "Pobieranie: ocena ", "Download: grade ") + G + ". " + pick(lang, "Wysyłania nie oceniono", "Upload not graded")
    else if (good && anyLossy)
        title = pick(lang, "Ocena ", "Grade ") + G + pick(lang, ": ping pod obciążeniem prawie nie rośnie", ": ping barely rises under load")
    else if (good)
        title = pick(lang, "Ocena ", "Grade ") + G + pick(lang, ": router dobrze radzi sobie z obciążeniem", ": the router handles load well")
    else if (G === "B")
        title = pick(lang, "Ocena B: niewielki bufferbloat", "Grade B: mild bufferbloat")
    else
        title = pick(lang, "Ocena ", "Grade ") + G + pick(lang, ": bufferbloat, ping rośnie pod obciążeniem", ": bufferbloat, ping rises under load")

    var text = pick(lang, "Mediana pingu wzrosła o ", "The median ping rose by ") + Net.ms(W.increaseMs)
        + (worstUp ? pick(lang, " podczas wysyłania", " during upload") : pick(lang, " podczas pobierania", " during download"))
        + pick(lang, " (w spoczynku ", " (at rest ") + Net.ms(r.medianMs)
        + pick(lang, ", 95. percentyl pod obciążeniem ", ", 95th percentile under load ") + Net.ms(asMap(W.stats).p95Ms) + "). "
    if (clean && partial && worstUp)
        text += pick(lang, "Wysyłanie w tle nie powinno psuć gry.", "Uploads in the background should not ruin a game.")
    else if (clean && partial)
        text += pick(lang, "Pobieranie w tle nie powinno psuć gry.", "Downloads in the background should not ruin a game.")
    else if (clean)
        text += pick(lang, "Ani pobieranie, ani wysyłanie w tle nie powinno psuć gry. Jeśli ping mimo to skacze, przyczyny szukaj raczej w Wi-Fi, u operatora albo po stronie serwera gry.",
                     "Neither downloads nor uploads in the background should ruin a game. If ping still jumps, look at Wi-Fi, the provider or the game server instead.")
    else if (good)
        text += ""
    else if (G === "B")
        text += pick(lang, "W grach rywalizacyjnych bywa to odczuwalne, gdy ktoś w sieci pobiera lub wysyła duże pliki.",
                     "In competitive games this can be noticeable while someone on the network downloads or uploads large files.")
    else
        text += pick(lang, "Gdy ktoś w sieci pobiera lub wysyła duże pliki, router trzyma pakiety gry w kolejce za nimi. Stąd skoki pingu i lagi.",
                     "When someone on the network downloads or uploads large files, the router queues game packets behind them. That is where ping spikes and lag come from.")
    if (notes.length > 0)
        text += (text.charAt(text.length - 1) === " " ? "" : " ") + notes.join(" ")
    if (otherLost)
        text += " " + pick(lang, "Utrata większości pingów pod obciążeniem to częsty objaw silnego bufferbloatu, więc nie traktuj tego łącza jako sprawnego.",
                           "Losing most pings under load is a common sign of severe bufferbloat, so do not treat this line as fine.")
    text = text.trim()

    var tips = []
    if (dBad || uBad) {
        var speeds = []
        if (isNumber(d.mbps) && d.mbps > 0)
            speeds.push(mbps(d.mbps) + pick(lang, " pobierania", " download"))
        if (isNumber(u.mbps) && u.mbps > 0)
            speeds.push(mbps(u.mbps) + pick(lang, " wysyłania", " upload"))
        var measured = speeds.length > 0 ? pick(lang, " (tu zmierzono ", " (measured here: ") + speeds.join(pick(lang, " i ", " and ")) + ")" : ""
        tips.push(pick(lang, "Włącz w routerze SQM, „Smart Queue” albo QoS z algorytmem fq_codel lub CAKE i ustaw limit na ok. 90–95% prędkości łącza",
                       "Turn on SQM, \"Smart Queue\" or QoS with fq_codel or CAKE in the router and set its limit to about 90–95% of the line speed")
                  + measured + pick(lang, ". To zwykle najskuteczniejsza poprawka.", ". This is usually the most effective fix."))
        if (G !== "B" || otherLost)
            tips.push(pick(lang, "Jeśli router operatora nie ma takiej opcji, sprawdź aktualizację jego oprogramowania albo rozważ własny router z SQM.",
                           "If the provider's router has no such option, check for a firmware update or consider your own router with SQM."))
        if (dBad)
            tips.push(pick(lang, "Na czas gry wstrzymaj pobierania w tle: aktualizacje w Steam i innych launcherach, Windows Update oraz Optymalizację dostarczania (Ustawienia → Windows Update → Opcje zaawansowane → Optymalizacja dostarczania).",
                           "While gaming, pause background downloads: Steam and other launcher updates, Windows Update and Delivery Optimization (Settings → Windows Update → Advanced options → Delivery Optimization)."))
        if (uBad)
            tips.push(pick(lang, "Wysyłanie dławi łącze tak samo jak pobieranie: na czas gry zatrzymaj kopie w chmurze (OneDrive, Google Drive), streamowanie i wysyłanie filmów.",
                           "Uploads choke the line just like downloads: while gaming, pause cloud backups (OneDrive, Google Drive), streaming and video uploads."))
        if (bb.connection === "wifi")
            tips.push(pick(lang, "Podłącz komputer kablem zamiast Wi-Fi. Wi-Fi ma własne kolejki i pod obciążeniem dokłada opóźnień.",
                           "Connect the PC with a cable instead of Wi-Fi. Wi-Fi has its own queues and adds latency under load."))
        if (dBad)
            tips.push(pick(lang, "Możesz też ograniczyć prędkość pobierania w Steam (Ustawienia → Pobieranie) do ok. 80% łącza.",
                           "You can also limit the download speed in Steam (Settings → Downloads) to about 80% of the line."))
    }

    var tint
    if (otherLost && good)
        tint = "warning"
    else if (good && clean && !partial)
        tint = "neonGreen"
    else if (good || G === "B")
        tint = "neonCyan"
    else if (G === "C")
        tint = "warning"
    else
        tint = "danger"
    var icon = clean && !partial ? "check" : good && !otherLost ? "info" : "warning"
    return { tint: tint, icon: icon, title: title, body: text, tips: tips }
}

// ---- Chart ----

// Runs of equal consecutive phase codes: {start, end (inclusive), code}.
function phaseRuns(phases) {
    var P = asList(phases)
    var runs = []
    var start = 0
    for (var i = 1; i <= P.length; ++i) {
        if (i < P.length && P[i] === P[start])
            continue
        runs.push({ start: start, end: i - 1, code: P[start] })
        start = i
    }
    return runs
}

// The label written above a band: rest only at the very start, the loads at their warm-up.
function bandLabel(lang, code, start) {
    if (code === 1)
        return pick(lang, "pobieranie", "download")
    if (code === 3)
        return pick(lang, "wysyłanie", "upload")
    if (code === 0 && start === 0)
        return pick(lang, "spoczynek", "rest")
    return ""
}

// Where the label of a band starting at x0 is written: 3 px into the band, or as far left as
// keeps it whole inside the plot when the band starts near the plot's right end (a load that has
// only just begun at the last point).
function bandLabelX(x0, labelWidth, plotLeft, plotRight) {
    return Math.max(plotLeft, Math.min(x0 + 3, plotRight - labelWidth))
}

// "downloadTint" for the download codes, "uploadTint" for the upload codes, "" at rest; the alpha
// of the band's fill is 0.06 while warming up and 0.14 once counted.
function bandTint(code) {
    return code === 1 || code === 2 ? "downloadTint" : code === 3 || code === 4 ? "uploadTint" : ""
}

function bandAlpha(code) {
    return code === 1 || code === 3 ? 0.06 : 0.14
}

// What the chart draws of a test's map, with the chart's size and the rest of what its picture
// depends on: newStrip compares two of them.
function chartState(bb, width, height, others) {
    bb = asMap(bb)
    return { width: width, height: height, others: others, capacity: capacity(bb), ceiling: ceiling(bb),
             idle: idleMedian(bb), latency: asList(bb.chartLatency), phases: asList(bb.chartPhases),
             runs: phaseRuns(bb.chartPhases).length }
}

function _samePrefix(a, b, n) {
    for (var i = 0; i < n; ++i) {
        if (a[i] !== b[i])
            return false
    }
    return true
}

// What of the chart the next state needs drawn, when it only adds points to the drawn one: the
// strip of the plot the new points take, with the last drawn point and a margin for the line,
// its joints and the loss marks ({ x, width }; width 0 when the picture does not change). Null
// when anything else changed and the whole chart is drawn again: the size, the scale, the idle
// line, the hover, the language or theme, a point already drawn, or a band that begins (its label
// reaches past the strip). `left` and `plotWidth` are the plot's as the chart draws it.
function newStrip(drawn, next, left, plotWidth) {
    if (!drawn || !next)
        return null
    var keys = ["width", "height", "others", "capacity", "ceiling", "idle", "runs"]
    for (var k = 0; k < keys.length; ++k) {
        if (drawn[keys[k]] !== next[keys[k]])
            return null
    }
    var n0 = Math.max(drawn.latency.length, drawn.phases.length)
    var n1 = Math.max(next.latency.length, next.phases.length)
    if (next.latency.length < drawn.latency.length || next.phases.length < drawn.phases.length
        || !_samePrefix(drawn.latency, next.latency, drawn.latency.length)
        || !_samePrefix(drawn.phases, next.phases, drawn.phases.length))
        return null
    if (n1 === n0)
        return { x: 0, width: 0 }
    if (n0 === 0 || !(next.capacity > 1))
        return null
    var step = plotWidth / (next.capacity - 1)
    var x0 = Math.max(0, Math.floor(left + step * (n0 - 1) - step / 2 - 3))
    var x1 = Math.min(next.width, Math.ceil(left + step * (n1 - 1) + step / 2 + 3))
    return x1 > x0 ? { x: x0, width: x1 - x0 } : { x: 0, width: 0 }
}

// The first point whose line can reach into a strip that starts at x: two points before the
// strip, so the line's joint and width there are drawn as in the whole chart.
function firstPointFor(x, left, plotWidth, capacityPoints) {
    if (!(capacityPoints > 1))
        return 0
    var step = plotWidth / (capacityPoints - 1)
    return Math.max(0, Math.floor((x - left) / step) - 2)
}

function idleMedian(bb) {
    return asMap(asMap(bb).idleStats).medianMs
}

function capacity(bb) {
    bb = asMap(bb)
    return Net.chartCapacity(bb.chartCapacity, [asList(bb.chartLatency).length])
}

function ceiling(bb) {
    var idle = idleMedian(bb)
    return Net.chartCeiling(Net.seriesPeak([asMap(bb).chartLatency], isNumber(idle) && idle > 0 ? idle : 0))
}

function hoverText(lang, bb, h) {
    bb = asMap(bb)
    var L = asList(bb.chartLatency)
    if (!isNumber(h) || h < 0 || h >= L.length)
        return ""
    var value = !isNumber(L[h]) || L[h] < 0 ? pick(lang, "strata", "lost") : Net.ms(L[h])
    return Net.oneDecimal((h + 1) * Net.num(bb.chartSecondsPerPoint, 0)) + " s" + Net.separator
        + phaseCodeLabel(lang, asList(bb.chartPhases)[h]) + Net.separator + value
}

// ---- Grades ----

function gradeTint(grade) {
    if (grade === "A+" || grade === "A")
        return "neonGreen"
    if (grade === "B")
        return "neonCyan"
    if (grade === "C")
        return "warning"
    return grade ? "danger" : "textMuted"
}

function gradeLetter(direction) {
    var g = asMap(direction).grade
    return g ? String(g) : Net.dash
}

function gradeDetail(lang, direction) {
    direction = asMap(direction)
    if (direction.status === "judged")
        return "ping " + plusMs(direction.increaseMs) + Net.separator + mbps(direction.mbps)
    return pick(lang, "bez oceny", "no grade")
}

function gradeScale(lang, limits) {
    var L = asList(limits)
    if (L.length !== 5)
        return ""
    var grades = ["A+", "A", "B", "C", "D"]
    var parts = []
    // A number keeps its unit on its line (a no-break space between them).
    for (var i = 0; i < 5; ++i)
        parts.push(grades[i] + " < " + L[i] + "\u00a0ms")
    return parts.join(", ") + ", F " + pick(lang, "od ", "from ") + L[4] + "\u00a0ms"
}

function closingText(lang, bb, hosts) {
    var h = Net.pingHosts(hosts)
    return pick(lang, "Ocena mówi, o ile mediana pingu pod obciążeniem przewyższa medianę w spoczynku (gorszy z dwóch kierunków): ",
                "The grade is how far the median ping under load rises above the median at rest (the worse of the two directions): ")
        + gradeScale(lang, asMap(bb).gradeLimitsMs)
        + pick(lang, ", według skali testu bufferbloat Waveform. Pierwsza sekunda każdego obciążenia nie jest liczona, bo połączenia dopiero się rozpędzają. Ping trafia do "
                     + h[0] + " (zapasowo " + h[1] + "), jak w teście stabilności. Przepustowość jest przybliżona: to nie jest test prędkości.",
               ", following the Waveform bufferbloat test's scale. The first second of each load is not counted, as the connections are still ramping up. Pings go to "
                     + h[0] + " (" + h[1] + " as a fallback), as in the stability test. Throughput is approximate: this is not a speed test.")
}

function tilesShown(bb) {
    bb = asMap(bb)
    return bb.state === "done" && bb.verdict !== "noReplies"
}
