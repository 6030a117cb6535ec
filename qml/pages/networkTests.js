.pragma library

// The network tools panel's decisions: number formats, the stability and bufferbloat charts'
// scales and hover read-outs, the stability verdict, the DNS table and advice. Every text is
// written here in both languages and chosen by `lang`; colours are returned as the names of the
// window's theme colours, so the panel resolves them at binding time and follows a theme switch.
// The service's maps may come without a key or with a value of another type: nothing here trusts
// a field's presence.

// The two public hosts the service pings by default, first host first, and its speed-test host.
var primaryHost = "1.1.1.1"
var secondaryHost = "8.8.8.8"
var defaultSpeedTestHost = "speed.cloudflare.com"

// The two hosts the service pings, as it names them (its pingHosts), or its defaults when it
// names no two.
function pingHosts(hosts) {
    var list = asList(hosts)
    return list.length === 2 ? [String(list[0]), String(list[1])] : [primaryHost, secondaryHost]
}

var separator = "  \u2022  "
var dash = "\u2013"

function pick(lang, pl, en) {
    return lang === "pl" ? pl : en
}

function isNumber(v) {
    return typeof v === "number" && isFinite(v)
}

function asMap(v) {
    return v !== null && typeof v === "object" && !Array.isArray(v) ? v : ({})
}

function asList(v) {
    if (Array.isArray(v))
        return v
    if (v !== null && typeof v === "object" && typeof v.length === "number") {
        var out = []
        for (var i = 0; i < v.length; ++i)
            out.push(v[i])
        return out
    }
    return []
}

function num(v, fallback) {
    return isNumber(v) ? v : fallback
}

// One decimal, a tie rounded upwards.
function oneDecimal(v) {
    return (Math.round(v * 10) / 10).toFixed(1)
}

// ---- Formats shared by the three cards ----

function ms(value) {
    if (!isNumber(value) || value < 0)
        return "N/A"
    if (value < 1)
        return "<1 ms"
    if (value < 10)
        return oneDecimal(value) + " ms"
    return Math.round(value) + " ms"
}

function percent(value) {
    if (!isNumber(value) || value < 0)
        return "N/A"
    return oneDecimal(value) + "%"
}

function count(value, sent) {
    if (!sent)
        return "N/A"
    return isNumber(value) ? String(value) : "N/A"
}

function connectionName(lang, kind) {
    if (kind === "wifi")
        return "Wi-Fi"
    if (kind === "ethernet")
        return "Ethernet"
    if (kind === "other")
        return pick(lang, "inne połączenie", "other connection")
    return ""
}

// ---- Charts ----

// The smallest of 20, 40, 80 … ms that leaves at least 10 % headroom above the peak.
function chartCeiling(peak) {
    var ceiling = 20
    var p = isNumber(peak) && peak > 0 ? peak : 0
    while (ceiling < p * 1.1)
        ceiling *= 2
    return ceiling
}

// A value on a chart's axis: milliseconds up to 9,999, then seconds (one decimal below 100 s),
// so no label is wider than "9999 ms" in the charts' left margin.
function axisLabel(v) {
    if (!isNumber(v) || v < 0)
        return ""
    if (v < 10000)
        return Math.round(v) + " ms"
    if (v < 100000)
        return String(Math.round(v / 100) / 10) + " s"
    return Math.round(v / 1000) + " s"
}

// The highest value of the series, at least `floor`; lost points (−1) never raise it.
function seriesPeak(seriesList, floor) {
    var peak = isNumber(floor) && floor > 0 ? floor : 0
    for (var s = 0; s < seriesList.length; ++s) {
        var list = asList(seriesList[s])
        for (var i = 0; i < list.length; ++i) {
            if (isNumber(list[i]) && list[i] > peak)
                peak = list[i]
        }
    }
    return peak
}

// The points the x axis spans: the planned capacity, the points already there, and at least 2.
function chartCapacity(capacity, lengths) {
    var c = isNumber(capacity) && capacity > 0 ? capacity : 1
    for (var i = 0; i < lengths.length; ++i)
        c = Math.max(c, lengths[i])
    return Math.max(c, 2)
}

// The point under a pointer at x px of a chart `width` wide (plot from 46 to width − 6), or −1
// beyond the points that exist.
function hoverIndex(px, width, capacity, pointCount) {
    var i = Math.round((px - 46) / Math.max(1, width - 52) * (capacity - 1))
    return i >= 0 && i < pointCount ? i : -1
}

// ---- Stability card ----

var durations = [{ seconds: 30, label: "30 s" }, { seconds: 60, label: "60 s" }, { seconds: 180, label: "3 min" }]

function stabilityDescription(lang, hosts) {
    var h = pingHosts(hosts)
    return pick(lang,
                "Pinguje jednocześnie router i publiczne serwery (" + h[0] + " i " + h[1]
                + "), około 4 razy na sekundę. Dzięki temu widać, czy kłopot leży w Wi-Fi lub routerze, czy dalej, u operatora. Niczego nie zmienia w komputerze.",
                "Pings the router and public hosts (" + h[0] + " and " + h[1]
                + ") at the same time, about 4 times per second. This shows whether trouble sits in Wi-Fi or the router, or further out at the provider. Nothing on the PC changes.")
}

function stabilityProgress(lang, st) {
    st = asMap(st)
    if (st.state === "running")
        return pick(lang, "Pomiar: ", "Measuring: ") + num(st.elapsedSec, 0) + " / " + num(st.seconds, 0) + " s"
    if (st.state === "cancelled")
        return pick(lang, "Test przerwany po ", "Test stopped after ") + num(st.elapsedSec, 0)
            + pick(lang, " s. Liczby dotyczą tylko tego czasu, więc nie ma oceny.", " s. The numbers cover only that time, so there is no verdict.")
    return pick(lang, "Wynik z ", "Result from ") + num(st.seconds, 0) + " s"
}

// A cell of the statistics table: times through ms, the loss as a percentage, spikes as a count.
function statCell(key, stats) {
    stats = asMap(stats)
    if (key === "lossPercent")
        return percent(stats.lossPercent)
    if (key === "spikes")
        return count(stats.spikes, stats.sent)
    return ms(stats[key])
}

function pointValue(lang, list, i) {
    if (i >= list.length)
        return dash
    if (!isNumber(list[i]) || list[i] < 0)
        return pick(lang, "strata", "lost")
    return ms(list[i])
}

function stabilityHover(lang, st, i) {
    st = asMap(st)
    if (!isNumber(i) || i < 0)
        return ""
    var g = asList(st.chartGateway)
    var n = asList(st.chartInternet)
    return oneDecimal((i + 1) * num(st.chartSecondsPerPoint, 0)) + " s" + separator + "router " + pointValue(lang, g, i)
        + separator + "internet " + pointValue(lang, n, i)
}

function routerLegend(lang, st) {
    st = asMap(st)
    var label = "Router"
    if (st.gatewayAddress)
        label += " (" + st.gatewayAddress + ")"
    var name = connectionName(lang, st.connection)
    if (name !== "")
        label += ", " + name
    return label
}

function internetLegend(st) {
    st = asMap(st)
    return "Internet" + (st.internetAddress ? " (" + st.internetAddress + ")" : "")
}

var stabilityTips = {
    restartRouter: ["Uruchom router ponownie i sprawdź, czy ktoś w domu nie pobiera właśnie dużych plików.", "Restart the router and check whether someone at home is downloading large files."],
    closer: ["Podejdź bliżej routera albo podłącz komputer kablem.", "Move closer to the router or connect the PC with a cable."],
    band5: ["Jeśli router to umożliwia, połącz się w paśmie 5 GHz.", "If the router offers it, connect on the 5 GHz band."],
    plugs: ["Sprawdź wtyczki i wypróbuj inny kabel lub port routera.", "Check the plugs and try another cable or router port."],
    restartDevice: ["Uruchom ponownie urządzenie, przez które się łączysz (modem, hotspot lub router).", "Restart the device you connect through (modem, hotspot or router)."],
    someoneOnNetwork: ["Sprawdź, czy ktoś w tej sieci nie pobiera właśnie dużych plików.", "Check whether someone on this network is downloading large files."],
    stopDownloads: ["Zatrzymaj pobierania i transmisje wideo w tej sieci, także na innych urządzeniach, i powtórz test.", "Stop downloads and streams on this network, other devices included, and repeat the test."],
    restartModem: ["Uruchom ponownie modem lub router.", "Restart the modem or router."],
    otherTime: ["Powtórz test o innej porze. Wieczorne przeciążenie sieci operatora jest częste.", "Repeat the test at another time. Evening congestion on provider networks is common."],
    report: ["Jeśli wynik się powtarza, zgłoś go operatorowi razem z tymi liczbami.", "If it keeps happening, report it to your provider with these numbers."],
    cableTest: ["Podłącz komputer kablem i powtórz test. Jeśli będzie lepiej, winne jest Wi-Fi.", "Connect the PC with a cable and repeat the test. If it improves, Wi-Fi is the cause."],
    otherCable: ["Wypróbuj inny kabel lub port routera i powtórz test.", "Try another cable or router port and repeat the test."],
    restartAndRepeat: ["Uruchom ponownie urządzenie, przez które się łączysz, i powtórz test.", "Restart the device you connect through and repeat the test."],
    contactProvider: ["Jeśli nic się nie zmieni, skontaktuj się z operatorem.", "If nothing changes, contact your provider."],
    vpnOff: ["Jeśli używasz VPN, wyłącz go i powtórz test.", "If you use a VPN, turn it off and repeat the test."],
    connected: ["Sprawdź, czy komputer jest połączony z siecią.", "Check that the PC is connected to a network."],
    firewall: ["Zapora lub sieć firmowa może blokować ping.", "A firewall or a company network may block ping."]
}

var stabilityTexts = {
    stableTitle: ["Połączenie jest stabilne", "The connection is stable"],
    stableText: ["Do internetu w tym teście nie było istotnych strat ani skoków. Jeśli gra mimo to się przycina, przyczyny szukaj raczej po stronie serwera gry albo samego komputera.", "Traffic to the internet showed no significant loss or spikes in this test. If a game still stutters, look at the game server or the PC itself first."],
    silentRouterNote: ["Router nie odpowiada na ping (wiele routerów tak ma), więc samego łącza do routera nie da się ocenić osobno.", "The router does not answer ping (many do not), so the link to the router cannot be judged on its own."],
    noisyRouterNote: ["Router odpowiadał na ping nierówno, ale ruch przez niego przechodził czysto. Wiele routerów celowo traktuje ping z niskim priorytetem, więc nie jest to dowód problemu.", "The router's own ping replies were uneven, but traffic through it stayed clean. Many routers give ping low priority on purpose, so this is no proof of a problem."],
    localTitle: ["Problem zaczyna się przed routerem", "The trouble starts before the router"],
    firstHopTitle: ["Problem zaczyna się na pierwszym odcinku tego połączenia", "The trouble starts on the first hop of this connection"],
    localStart: ["Straty lub skoki widać już na drodze do routera (", "Loss or spikes already show on the way to the router ("],
    cablePlace: ["kabel lub router", "cable or router"],
    firstHopPlace: ["pierwszy odcinek tego połączenia", "the first hop of this connection"],
    localEnd: ["), więc to one psują też ruch do internetu. Popraw to najpierw i powtórz test.", "), so they also hurt traffic to the internet. Fix this first, then repeat the test."],
    providerTitle: ["Problem za routerem: pełne łącze, operator lub trasa do internetu", "The trouble is past the router: a full link, the provider or the internet route"],
    providerText: ["Droga do routera jest czysta, a do internetu nie.", "The way to the router is clean, the way to the internet is not."],
    hostsSilentNote: ["Publiczne serwery nie odpowiedziały ani razu: nie ma internetu albo ta sieć blokuje ping.", "The public hosts never answered: there is no internet, or this network blocks ping."],
    undeterminedTitle: ["Internet jest niestabilny, ale przyczyny nie da się wskazać", "The internet is unstable, but the cause cannot be pinned down"],
    unevenRouterText: ["Router też odpowiadał nierówno, ale nie w tych samych chwilach, w których psuł się ruch do internetu. Routery często traktują ping z niskim priorytetem, więc to za mało, żeby wskazać łącze lokalne albo operatora.", "The router's replies were uneven too, but not at the moments traffic to the internet suffered. Routers often give ping low priority, so this is not enough to point at the local link or the provider."],
    silentRouterText: ["Router nie odpowiada na ping, więc łącza do routera nie da się ocenić. Winne może być Wi-Fi, kabel, router albo operator.", "The router does not answer ping, so the link to it cannot be judged. Wi-Fi, a cable, the router or the provider could be at fault."],
    unstableNoRouterTitle: ["Internet jest niestabilny, nie znaleziono routera", "The internet is unstable, no router was found"],
    stableNoRouterTitle: ["Internet działa stabilnie, nie znaleziono routera", "The internet is stable, no router was found"],
    noRouterText: ["Na trasie do internetu Windows nie podaje routera (VPN, łącze bezpośrednie lub brak sieci), więc łącza lokalnego nie da się ocenić osobno.", "Windows lists no router on the route to the internet (VPN, a direct link or no network), so the local link cannot be judged on its own."],
    nothingTitle: ["Nic nie odpowiedziało", "Nothing answered"],
    nothingText: ["Ani router, ani publiczne serwery nie odpowiedziały na ping. Oceny nie ma, bo nie ma z czego jej wystawić.", "Neither the router nor the public hosts answered ping. There is no verdict because there is nothing to judge."]
}

function tx(lang, pair) {
    return pick(lang, pair[0], pair[1])
}

function tipList(lang, names) {
    var out = []
    for (var i = 0; i < names.length; ++i)
        out.push(tx(lang, stabilityTips[names[i]]))
    return out
}

// The verdict banner of a finished stability test: {tint, icon, title, body, tips} or null.
function verdictInfo(lang, st) {
    st = asMap(st)
    var T = stabilityTexts
    var stats = asMap(st.internetStats)
    var wifi = st.connection === "wifi"
    var ethernet = st.connection === "ethernet"
    var localTips = wifi ? ["closer", "band5", "restartRouter"]
                         : ethernet ? ["plugs", "restartRouter"] : ["restartDevice", "someoneOnNetwork"]
    switch (st.verdict) {
    case "stable": {
        var body = tx(lang, T.stableText)
        if (st.gatewayJudged !== true)
            body += " " + tx(lang, T.silentRouterNote)
        if (st.gatewayNoisy === true)
            body += " " + tx(lang, T.noisyRouterNote)
        return { tint: "neonGreen", icon: "check", title: tx(lang, T.stableTitle), body: body, tips: [] }
    }
    case "localProblem": {
        var place = wifi ? "Wi-Fi" : ethernet ? tx(lang, T.cablePlace) : tx(lang, T.firstHopPlace)
        return { tint: "danger", icon: "warning", title: tx(lang, wifi || ethernet ? T.localTitle : T.firstHopTitle),
                 body: tx(lang, T.localStart) + place + tx(lang, T.localEnd), tips: tipList(lang, localTips) }
    }
    case "providerProblem": {
        var text = tx(lang, T.providerText)
        if (stats.received === 0)
            text += " " + tx(lang, T.hostsSilentNote)
        return { tint: "warning", icon: "warning", title: tx(lang, T.providerTitle), body: text,
                 tips: tipList(lang, ["stopDownloads", "restartModem", "otherTime", "report"]) }
    }
    case "undetermined": {
        var judged = st.gatewayJudged === true
        var tips = judged ? ["stopDownloads"] : []
        tips.push(wifi ? "cableTest" : ethernet ? "otherCable" : "restartAndRepeat")
        tips.push("contactProvider")
        return { tint: "warning", icon: "warning", title: tx(lang, T.undeterminedTitle),
                 body: tx(lang, judged ? T.unevenRouterText : T.silentRouterText), tips: tipList(lang, tips) }
    }
    case "noGateway": {
        var bad = st.internetBad === true
        return { tint: bad ? "warning" : "neonCyan", icon: bad ? "warning" : "info",
                 title: tx(lang, bad ? T.unstableNoRouterTitle : T.stableNoRouterTitle), body: tx(lang, T.noRouterText),
                 tips: bad ? tipList(lang, ["vpnOff", "connected"]) : [] }
    }
    case "noData":
        return { tint: "danger", icon: "warning", title: tx(lang, T.nothingTitle), body: tx(lang, T.nothingText),
                 tips: tipList(lang, ["connected", "firewall"]) }
    }
    return null
}

// ---- DNS card ----

function dnsName(lang, id) {
    switch (id) {
    case "system": return pick(lang, "Twój obecny DNS", "Your current DNS")
    case "cloudflare": return "Cloudflare"
    case "google": return "Google"
    case "quad9": return "Quad9"
    case "opendns": return "OpenDNS"
    }
    return id === undefined || id === null ? "" : String(id)
}

// The advice banner of a finished DNS test: {tint, icon, text} or null.
function dnsAdvice(lang, dns) {
    dns = asMap(dns)
    var gain = ms(dns.gainMs)
    var best = dnsName(lang, dns.bestId)
    switch (dns.advice) {
    case "systemBest":
        return { tint: "neonGreen", icon: "check", text: pick(lang, "Twój obecny DNS wypadł najlepiej. Nie ma powodu go zmieniać.",
                                                               "Your current DNS came out best. There is no reason to change it.") }
    case "similar":
        return { tint: "neonGreen", icon: "check",
                 text: pick(lang, "Twój obecny DNS jest niemal tak samo szybki jak najlepszy (różnica ", "Your current DNS is nearly as fast as the best one (difference ")
                       + gain + pick(lang, "). Zmiana nie da odczuwalnej różnicy.", "). A change would not be noticeable.") }
    case "fasterAvailable":
        return { tint: "neonCyan", icon: "info",
                 text: best + pick(lang, " odpowiadał szybciej od Twojego obecnego DNS o ", " answered faster than your current DNS by ")
                       + gain + pick(lang, " (mediana).", " (median).") }
    case "moreReliable":
        return { tint: "warning", icon: "warning",
                 text: pick(lang, "Twój obecny DNS często nie odpowiadał. ", "Your current DNS often failed to answer. ") + best
                       + pick(lang, " odpowiadał niezawodnie.", " answered reliably.") }
    case "systemCached":
        return { tint: "neonCyan", icon: "info",
                 text: pick(lang, "Twój router lub lokalny DNS odpowiada na powtórzone zapytania ze swojej pamięci (pierwsze ",
                            "Your router or local DNS answers repeated lookups from its cache (first lookups ")
                       + ms(dns.systemFirstMs) + pick(lang, ", powtórki ", ", repeats ") + ms(dns.systemLaterMs)
                       + pick(lang, "), a ten test powtarza te same domeny, więc mediana mu sprzyja. Porównuj kolumnę „Pierwsze”.",
                              "), and this test repeats the same domains, so the median flatters it. Compare the \"First\" column.") }
    case "systemUnknown":
        return { tint: "warning", icon: "info",
                 text: pick(lang, "Nie udało się zmierzyć Twojego obecnego DNS, więc nie ma porównania. Najszybszy z pozostałych: ",
                            "Your current DNS could not be measured, so there is no comparison. Fastest of the others: ") + best + "." }
    case "noData":
        return { tint: "danger", icon: "warning", text: pick(lang, "Żaden serwer nie odpowiedział. Sprawdź połączenie z internetem albo zaporę.",
                                                             "No server answered. Check the internet connection or the firewall.") }
    }
    return null
}

function dnsBest(dns, row, index) {
    return asMap(dns).state === "done" && index === 0 && isNumber(asMap(row).medianMs) && asMap(row).medianMs >= 0
}

function dnsRowName(lang, dns, row, index) {
    row = asMap(row)
    var name = asMap(dns).state === "done" ? (index + 1) + ". " : ""
    name += dnsName(lang, row.id)
    if (row.current === true)
        name += pick(lang, " (ten sam co Twój obecny)", " (same as your current)")
    return name
}

function dnsAddress(lang, row) {
    var address = asMap(row).address
    return address ? String(address) : pick(lang, "adres nieznany", "address unknown")
}

function dnsFailures(row) {
    row = asMap(row)
    if (!isNumber(row.queries) || row.queries <= 0)
        return "N/A"
    return num(row.failures, 0) + " / " + row.queries
}

function dnsHasFailures(row) {
    return isNumber(asMap(row).failures) && asMap(row).failures > 0
}

function dnsProgress(dns) {
    var p = asMap(dns).progress
    return isNumber(p) ? Math.max(0, Math.min(1, p)) : 0
}
