.pragma library

// The lookup of catalogue texts and the helpers that pages use around it: filling placeholders
// and choosing plural forms. Pure functions, so that they can be tested without a window.
//
// Placeholders are filled in one pass over the looked-up text: a value that itself holds "%2",
// "$&" or similar is inserted as it stands and never read again as a marker or a pattern
// (String.replace with a string replacement and QML's String.arg would both do that).

// Builds the catalogue map, key -> { pl, en }, from rows of [key, Polish, English]. The first row
// of a key wins; the map and its entries are frozen, since nothing may change the catalogue.
function buildCatalogue(rows) {
    const catalogue = {}
    for (let i = 0; i < rows.length; ++i) {
        const row = rows[i]
        if (hasOwn(catalogue, row[0]))
            continue
        catalogue[row[0]] = Object.freeze({ pl: row[1], en: row[2] })
    }
    return Object.freeze(catalogue)
}

function hasOwn(object, name) {
    return Object.prototype.hasOwnProperty.call(object, name)
}

function usableText(text) {
    return typeof text === "string" && text.length > 0
}

// The key under which the cache holds the answer for one language and key.
function cacheKey(lang, key) {
    return lang + ":" + key
}

// The text of key in lang: the entry's text for lang, else its Polish text, else the key itself.
// Each answer, a missing key included, is computed once per language and key and then served
// from cache. A catalogue or cache that does not exist yet (a binding evaluated while the window
// is still being created) gives an uncached answer, so that no fallback sticks once the catalogue
// is there.
function lookup(catalogue, cache, lang, key) {
    const slot = cacheKey(lang, key)
    if (cache && hasOwn(cache, slot))
        return cache[slot]
    if (!catalogue)
        return key
    let text = key
    if (hasOwn(catalogue, key)) {
        const entry = catalogue[key]
        if (entry && usableText(entry[lang]))
            text = entry[lang]
        else if (entry && usableText(entry.pl))
            text = entry.pl
    }
    if (cache)
        cache[slot] = text
    return text
}

// The text of a value put into a placeholder: strings as they are, whole numbers as their decimal
// digits (never in exponent form), fractions in the shortest form with at most six significant
// digits, null and undefined as the empty text.
function valueText(value) {
    if (value === null || value === undefined)
        return ""
    if (typeof value === "number") {
        if (!isFinite(value) || Number.isInteger(value))
            return String(value)
        return String(Number(value.toPrecision(6)))
    }
    return String(value)
}

// Replace-first: values[i] takes the place of the first occurrence of "%<i+1>"; markers beyond the
// given values, and later occurrences of a filled marker, stay as they are.
function fill(text, values) {
    const list = values || []
    const done = {}
    return String(text).replace(/%([1-9])/g, function (marker, digit) {
        const index = Number(digit) - 1
        if (index >= list.length || done[digit])
            return marker
        done[digit] = true
        return valueText(list[index])
    })
}

// Replace-first of a single marker: the first occurrence of "%<number>" takes value.
function fillMarker(text, number, value) {
    const marker = "%" + number
    const source = String(text)
    const at = source.indexOf(marker)
    if (at < 0)
        return source
    return source.slice(0, at) + valueText(value) + source.slice(at + marker.length)
}

// Lowest-marker filling: the first value replaces every occurrence of the lowest-numbered marker
// in the text, the second value every occurrence of the next one, and so on; markers left
// without a value stay as they are.
function fillLowest(text, values) {
    const list = Array.isArray(values) ? values : [values]
    const source = String(text)
    const numbers = []
    source.replace(/%([1-9])/g, function (marker, digit) {
        if (numbers.indexOf(digit) < 0)
            numbers.push(digit)
        return marker
    })
    numbers.sort()
    return source.replace(/%([1-9])/g, function (marker, digit) {
        const index = numbers.indexOf(digit)
        return index < list.length ? valueText(list[index]) : marker
    })
}

// Argument list: every occurrence of "%" followed by an argument's position (1-based) takes that
// argument; the longest position that matches wins ("%12" with twelve arguments is the twelfth),
// as when the arguments are replaced from the last to the first. A missing list counts as empty.
function fillArgs(text, args) {
    const list = args || []
    return String(text).replace(/%([0-9]+)/g, function (marker, digits) {
        for (let length = digits.length; length > 0; --length) {
            const position = Number(digits.slice(0, length))
            if (position >= 1 && position <= list.length)
                return valueText(list[position - 1]) + digits.slice(length)
        }
        return marker
    })
}

// The Polish plural form of a whole count: "one", "few" or "many".
function polishPluralForm(n) {
    if (n === 1)
        return "one"
    const lastDigit = n % 10
    const lastTwo = n % 100
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return "few"
    return "many"
}

// Plural rule 1: the Polish form in both languages (base.one, base.few, base.many).
function pluralKey(base, n) {
    return base + "." + polishPluralForm(n)
}

// Plural rule 2: the Polish form in Polish; elsewhere base.one for 1 and base.many otherwise.
function pluralKeyByLanguage(base, n, lang) {
    if (lang === "pl")
        return pluralKey(base, n)
    return base + (n === 1 ? ".one" : ".many")
}

// Plural rule 3: base.one for 1, whose text carries the number in its wording, else base.many.
function singularOrPluralKey(base, n) {
    return base + (n === 1 ? ".one" : ".many")
}

// The text with each number kept on one line with the unit after it ("3 MB", "15 s", "144 Hz"):
// the blank between them becomes a no-break space, so that wrapping never leaves a unit alone
// at the start of a line. A range of numbers ("1–3 min") is not broken at its dash either: a word
// joiner follows the dash.
function keepUnitsTogether(text) {
    const shown = text === undefined || text === null ? "" : String(text)
    return shown.replace(/(\d) (B|KB|MB|GB|TB|ms|s|min|h|Hz|%|°C|fps|FPS)(?![0-9A-Za-zĄĆĘŁŃÓŚŹŻąćęłńóśźż])/g, "$1\u00a0$2")
                .replace(/(\d)–(\d)/g, "$1–\u2060$2")
}
