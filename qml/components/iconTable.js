.pragma library

// The icon kinds of the interface and the ligature of the icon font that draws each. Some kinds
// share a glyph ("cpu" and "chip"), some draw a glyph of another name ("ram", "discord"). The
// table has no down arrow: callers turn "arrowUp" instead.

var fallback = "help"

var ligatures = Object.freeze({
    grid: "dashboard",
    bolt: "bolt",
    broom: "cleaning_services",
    shield: "security",
    gear: "settings",
    cpu: "memory",
    ram: "developer_board",
    thermo: "thermostat",
    wifi: "wifi",
    arrowUp: "arrow_upward",
    check: "check",
    chevron: "chevron_right",
    list: "list",
    file: "description",
    trash: "delete",
    monitor: "desktop_windows",
    disk: "storage",
    chip: "memory",
    service: "dns",
    telemetry: "insights",
    eye: "visibility",
    eyeOff: "visibility_off",
    search: "search",
    download: "download",
    image: "image",
    rocket: "rocket_launch",
    clock: "schedule",
    close: "close",
    restore: "restore",
    warning: "warning",
    folder: "folder",
    tune: "tune",
    speed: "speed",
    gamepad: "sports_esports",
    moon: "dark_mode",
    sun: "light_mode",
    undo: "undo",
    info: "info",
    star: "star",
    update: "system_update",
    printer: "print",
    lock: "lock",
    logout: "logout",
    discord: "smartphone",
    copy: "content_copy",
    storage: "storage",
    chat: "chat",
    speaker: "speaker",
    bell: "notifications",
    display: "display_settings",
    mouse: "mouse"
})

// The ligature for a kind name, compared exactly (case included); anything else, a value that is
// not a string or a name inherited from Object among them, gives the question-mark glyph.
function glyph(name) {
    if (typeof name !== "string" || !Object.prototype.hasOwnProperty.call(ligatures, name))
        return fallback
    return ligatures[name]
}
