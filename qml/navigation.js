.pragma library

// Which page the window shows and when pages exist. Page indexes: 0 dashboard, 1 optimization,
// 2 game booster, 3 cleaning, 4 advanced optimization, 5 restore points, 7 settings, 8 system
// repair, 9 Windows tools, 10 player tools, 11 auto clicker; 6 names no page.

// The pages by name; the window's slots, the sidebar and the shortcuts use these, never numbers.
var Page = {
    Dashboard: 0,
    Optimization: 1,
    GameBooster: 2,
    Cleaning: 3,
    Advanced: 4,
    Recovery: 5,
    Settings: 7,
    Repair: 8,
    WindowsTools: 9,
    PlayerTools: 10,
    AutoClicker: 11
}

var lastPage = Page.AutoClicker
var lastWarmupPage = Page.Repair

// Title and subtitle keys by page index; null where no page is.
var titleKeys = ["title.dashboard", "title.optimization", "title.gamebooster", "title.cleaning",
                 "title.advanced", "title.recovery", null, "title.settings", "title.repair",
                 "title.windowsTools", "title.playerTools", "title.autoClicker"]
var subtitleKeys = ["sub.dashboard", "sub.optimization", "sub.gamebooster", "sub.cleaning",
                    "sub.advanced", "sub.recovery", null, "sub.settings", "sub.repair",
                    "sub.windowsTools", "sub.playerTools", "sub.autoClicker"]

// The sidebar's entries, in order: label key, icon kind, page.
var navEntries = [
    { titleKey: "nav.dashboard", iconKey: "grid", page: Page.Dashboard },
    { titleKey: "nav.optimization", iconKey: "bolt", page: Page.Optimization },
    { titleKey: "nav.gamebooster", iconKey: "gamepad", page: Page.GameBooster },
    { titleKey: "nav.cleaning", iconKey: "broom", page: Page.Cleaning },
    { titleKey: "nav.advanced", iconKey: "tune", page: Page.Advanced },
    { titleKey: "nav.recovery", iconKey: "restore", page: Page.Recovery },
    { titleKey: "nav.settings", iconKey: "gear", page: Page.Settings },
    { titleKey: "nav.repair", iconKey: "shield", page: Page.Repair },
    { titleKey: "nav.windowsTools", iconKey: "monitor", page: Page.WindowsTools },
    { titleKey: "nav.playerTools", iconKey: "gamepad", page: Page.PlayerTools },
    { titleKey: "nav.autoClicker", iconKey: "mouse", page: Page.AutoClicker }
]

function isPage(index) {
    return Number.isInteger(index) && index >= 0 && index <= lastPage && index !== 6
}

// Key of the header text of a page; a value that names no page has none.
function titleKey(index) {
    return isPage(index) ? titleKeys[index] : ""
}

function subtitleKey(index) {
    return isPage(index) ? subtitleKeys[index] : ""
}

// Whether a page's slot is asked for: pages 0 to 8 are warmed up in the background; 9 to 11 are
// created on their first visit only. (The slot keeps a page once asked for.)
function slotActive(index, selectedPage, preloadThrough) {
    if (selectedPage === index)
        return true
    return index <= lastWarmupPage && preloadThrough >= index
}

// One step of the warm-up, given the slot status at preloadThrough ("none" where no slot is,
// else "ready", "error" or "loading"): "wait" for that page, "advance" to the next one, or
// "done" once the repair page is settled.
function warmupStep(preloadThrough, slotStatus) {
    if (slotStatus === "loading")
        return "wait"
    return preloadThrough < lastWarmupPage ? "advance" : "done"
}

// The page to open for the value that takeReturnPage gave at start (-1 when nothing was
// remembered: the current page stays). A remembered value that names no page (a store changed by
// other means) opens the dashboard rather than an empty slot.
function pageFromReturn(current, returnPage) {
    if (typeof returnPage !== "number" || !(returnPage >= 0))
        return current
    return isPage(returnPage) ? returnPage : 0
}
