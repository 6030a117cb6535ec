.pragma library

// Pages with a fixed meaning inside the sidebar.
var repairPage = 8
var autoClickerPage = 11

// The badge on a navigation item: "none", or while the auto clicker is armed, on its own item
// only, "running" while it sends clicks and "armed" otherwise. A program without an auto clicker
// (clicker undefined or null) never shows it.
function autoClickerBadge(page, clicker) {
    if (page !== autoClickerPage || clicker === undefined || clicker === null || clicker.armed !== true)
        return "none"
    const status = clicker.status
    return status && status.state === "running" ? "running" : "armed"
}
