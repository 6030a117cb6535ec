#include "LiveListReads.h"

#include "features/cleaning/WindowsCleanup.h"
#include "features/core/Backend.h"
#include "features/input/AutoClicker.h"
#include "features/input/InputTools.h"
#include "features/input/OverlayWindowHelper.h"
#include "features/leftovers/GameLeftovers.h"
#include "features/nettools/NetTools.h"
#include "features/windowstools/WindowsTools.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSequentialIterable>
#include <QSet>

#include <algorithm>

namespace LiveListReads {

namespace {

const QString kRoot = QStringLiteral(":/qt/qml/Pacefire/");

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The code without its comments and without the contents of its string and regular-expression
// literals, each character replaced by a space (line breaks kept), so that offsets and lines stay
// those of the file and no word in a text or a comment counts as code.
QString blanked(const QString &source)
{
    QString out = source;
    const qsizetype n = source.size();
    // The last character of code, and whether it ended a word, decide whether a slash starts a
    // regular expression or divides.
    const auto regexMayStart = [&out](qsizetype at) {
        qsizetype j = at - 1;
        while (j >= 0 && out.at(j).isSpace())
            --j;
        if (j < 0)
            return true;
        const QChar c = out.at(j);
        if (QStringLiteral("(,=:[!&|?{};+-*%<>~^").contains(c))
            return true;
        if (!isWordChar(c))
            return false;
        qsizetype start = j;
        while (start > 0 && isWordChar(out.at(start - 1)))
            --start;
        const QString word = out.mid(start, j - start + 1);
        return word == QLatin1String("return") || word == QLatin1String("typeof") || word == QLatin1String("case");
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            while (i < n && !(source.at(i) == QLatin1Char('*') && i + 1 < n && source.at(i + 1) == QLatin1Char('/'))) {
                if (source.at(i) != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
                ++i;
            }
            if (i < n) {
                out[i] = QLatin1Char(' ');
                out[i + 1] = QLatin1Char(' ');
                ++i;
            }
            continue;
        }
        const bool quote = c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`');
        const bool regex = c == QLatin1Char('/') && regexMayStart(i);
        if (!quote && !regex)
            continue;
        bool inClass = false;
        for (++i; i < n; ++i) {
            const QChar d = source.at(i);
            if (d == QLatin1Char('\\')) {
                out[i] = QLatin1Char(' ');
                if (i + 1 < n && source.at(i + 1) != QLatin1Char('\n'))
                    out[++i] = QLatin1Char(' ');
                continue;
            }
            if (regex && d == QLatin1Char('['))
                inClass = true;
            else if (regex && d == QLatin1Char(']'))
                inClass = false;
            else if (d == c && !inClass)
                break;
            if (d == QLatin1Char('\n') && c != QLatin1Char('`'))
                break;
            if (d != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
        }
    }
    return out;
}

struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
    bool contains(qsizetype at) const { return at >= begin && at < end; }
};

// A read of a list or a map: a service's property, or a name that holds a list so read.
struct Read
{
    qsizetype at = 0;
    qsizetype end = 0;
    QString text;
    bool list = true;
};

struct File
{
    QString path;
    QString code;
    QList<qsizetype> mate; // the offset of the bracket that closes or opens the one at an offset
    QSet<QString> imports; // the names of the imported script libraries
    QString rootId;
    QList<Read> reads;
    QList<Span> loops;
    // What a view makes once per row: its delegate written in place, or a component of this file
    // that a view names as its delegate.
    QList<Span> delegates;
    // Signal handlers (onClicked: …, function onChanged() {…}): they run once per event.
    QList<Span> handlers;
};

void pairBrackets(File &file)
{
    file.mate = QList<qsizetype>(file.code.size(), -1);
    QList<qsizetype> open;
    for (qsizetype i = 0; i < file.code.size(); ++i) {
        const QChar c = file.code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            open.append(i);
        } else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) && !open.isEmpty()) {
            file.mate[i] = open.last();
            file.mate[open.takeLast()] = i;
        }
    }
}

int lineOf(const QString &code, qsizetype at)
{
    return int(std::count(code.cbegin(), code.cbegin() + at, QLatin1Char('\n'))) + 1;
}

qsizetype skipSpace(const QString &code, qsizetype at)
{
    while (at < code.size() && code.at(at).isSpace())
        ++at;
    return at;
}

qsizetype skipSpaceBack(const QString &code, qsizetype at)
{
    while (at >= 0 && code.at(at).isSpace())
        --at;
    return at;
}

// The end of an expression that starts at `at`: the end of its line or statement, past the
// brackets it opens.
qsizetype expressionEnd(const File &file, qsizetype at)
{
    const QString &code = file.code;
    for (qsizetype i = at; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if ((c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) && file.mate.at(i) > i)
            i = file.mate.at(i);
        else if (c == QLatin1Char('\n') || c == QLatin1Char(';') || c == QLatin1Char(')') || c == QLatin1Char(']')
                 || c == QLatin1Char('}') || c == QLatin1Char(','))
            return i;
    }
    return code.size();
}

int indentOf(const QString &code, qsizetype at)
{
    qsizetype start = at;
    while (start > 0 && code.at(start - 1) != QLatin1Char('\n'))
        --start;
    int indent = 0;
    while (start + indent < code.size() && (code.at(start + indent) == QLatin1Char(' ') || code.at(start + indent) == QLatin1Char('\t')))
        ++indent;
    return indent;
}

// The statement a loop header at `keyword` … `close` governs: its block, or the lines below it
// indented deeper than the loop's own line.
Span loopSpan(const File &file, qsizetype keyword, qsizetype close)
{
    const QString &code = file.code;
    qsizetype body = skipSpace(code, close + 1);
    if (body < code.size() && code.at(body) == QLatin1Char('{') && file.mate.at(body) > body)
        return {keyword, file.mate.at(body) + 1};
    const int indent = indentOf(code, keyword);
    qsizetype end = code.indexOf(QLatin1Char('\n'), close);
    while (end >= 0 && end + 1 < code.size()) {
        const qsizetype lineStart = end + 1;
        const qsizetype first = skipSpace(code, lineStart);
        if (first >= code.size())
            break;
        if (code.at(first) != QLatin1Char('\n') && indentOf(code, first) <= indent && first < code.indexOf(QLatin1Char('\n'), lineStart))
            break;
        qsizetype next = code.indexOf(QLatin1Char('\n'), lineStart);
        // A bracket opened on the line carries the statement on to its close.
        for (qsizetype i = lineStart; next >= 0 && i < next; ++i) {
            if ((code.at(i) == QLatin1Char('(') || code.at(i) == QLatin1Char('[') || code.at(i) == QLatin1Char('{')) && file.mate.at(i) > next)
                next = code.indexOf(QLatin1Char('\n'), file.mate.at(i));
        }
        end = next;
    }
    return {keyword, end < 0 ? code.size() : end};
}

const QString kIterationMethods = QStringLiteral("forEach|map|filter|some|every|reduce|reduceRight|find|findIndex|flatMap|sort");
const QString kWalkMethods = kIterationMethods + QStringLiteral("|slice|concat|join|indexOf|lastIndexOf|includes|entries|keys|values");

void findLoops(File &file)
{
    const QString &code = file.code;
    static const QRegularExpression statement(QStringLiteral("(?<![\\w.$])(for|while)\\s*\\("));
    for (const QRegularExpressionMatch &m : statement.globalMatch(code)) {
        const qsizetype open = m.capturedEnd() - 1;
        if (file.mate.at(open) > open)
            file.loops.append(loopSpan(file, m.capturedStart(), file.mate.at(open)));
    }
    static const QRegularExpression callback(QStringLiteral("(\\b[\\w$]+\\s*|[)\\]]\\s*)\\.\\s*(%1)\\s*\\(").arg(kIterationMethods));
    for (const QRegularExpressionMatch &m : callback.globalMatch(code)) {
        if (file.imports.contains(m.captured(1).trimmed()))
            continue;
        const qsizetype open = m.capturedEnd() - 1;
        if (file.mate.at(open) > open)
            file.loops.append({open, file.mate.at(open) + 1});
    }
}

// The delegates written in place in a view, and the names of the types views take as delegates.
QSet<QString> findDelegates(File &file)
{
    QSet<QString> types;
    const QString &code = file.code;
    static const QRegularExpression named(QStringLiteral("(?<![\\w.$])delegate\\s*:\\s*(?:[\\w$]+\\.)?([A-Z][\\w$]*)\\s*\\{"));
    for (const QRegularExpressionMatch &m : named.globalMatch(code)) {
        types.insert(m.captured(1));
        const qsizetype open = m.capturedEnd() - 1;
        if (file.mate.at(open) > open)
            file.delegates.append({open, file.mate.at(open) + 1});
    }
    // A repeater's default property is its delegate: the first object written in it.
    static const QRegularExpression repeater(QStringLiteral("(?<![\\w.$])(?:LayoutRepeater|Repeater|Instantiator)\\s*\\{"));
    static const QRegularExpression object(QStringLiteral("(?m)^[ \\t]*(?:[\\w$]+\\.)?([A-Z][\\w$]*)\\s*\\{"));
    for (const QRegularExpressionMatch &m : repeater.globalMatch(code)) {
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = file.mate.at(open);
        if (close < open)
            continue;
        QRegularExpressionMatchIterator inner = object.globalMatch(code.mid(open + 1, close - open - 1));
        while (inner.hasNext()) {
            const QRegularExpressionMatch child = inner.next();
            const qsizetype brace = open + 1 + child.capturedEnd() - 1;
            // Only an object of the repeater itself, not one inside a property's value.
            if (std::any_of(file.delegates.cbegin(), file.delegates.cend(), [brace](const Span &d) { return d.contains(brace); }))
                break;
            types.insert(child.captured(1));
            if (file.mate.at(brace) > brace)
                file.delegates.append({brace, file.mate.at(brace) + 1});
            break;
        }
    }
    return types;
}

bool inDelegate(const File &file, qsizetype at)
{
    return std::any_of(file.delegates.cbegin(), file.delegates.cend(), [at](const Span &d) { return d.contains(at); });
}

void findHandlers(File &file)
{
    const QString &code = file.code;
    static const QRegularExpression handler(QStringLiteral("(?<![\\w.$])(?:on[A-Z][\\w$]*\\s*:|function\\s+on[A-Z][\\w$]*\\s*\\([^)]*\\))\\s*"));
    for (const QRegularExpressionMatch &m : handler.globalMatch(code)) {
        const qsizetype start = m.capturedEnd();
        if (start < code.size() && code.at(start) == QLatin1Char('{') && file.mate.at(start) > start)
            file.handlers.append({start, file.mate.at(start) + 1});
        else
            file.handlers.append({start, expressionEnd(file, start)});
    }
}

bool inHandler(const File &file, qsizetype at)
{
    return std::any_of(file.handlers.cbegin(), file.handlers.cend(), [at](const Span &h) { return h.contains(at); });
}

bool inLoop(const File &file, qsizetype at)
{
    return std::any_of(file.loops.cbegin(), file.loops.cend(), [at](const Span &loop) { return loop.contains(at); });
}

bool followedBy(const QString &code, qsizetype at, QChar c)
{
    const qsizetype next = skipSpace(code, at);
    return next < code.size() && code.at(next) == c;
}

// A read that stands for the whole list, not for one of its members.
bool wholeRead(const QString &code, const Read &read)
{
    return !followedBy(code, read.end, QLatin1Char('.')) && !followedBy(code, read.end, QLatin1Char('['));
}

const QSet<QString> &keywords()
{
    static const QSet<QString> words = {QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
                                        QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return"),
                                        QStringLiteral("function"), QStringLiteral("typeof"), QStringLiteral("in"),
                                        QStringLiteral("of"), QStringLiteral("case")};
    return words;
}

// The callee of the call whose argument list encloses `at` (with only grouping brackets between),
// or an empty text when `at` is not an argument of a call. `stopAt` bounds the search.
QString enclosingCallee(const File &file, qsizetype at, qsizetype stopAt = 0)
{
    const QString &code = file.code;
    for (qsizetype j = at - 1; j >= stopAt; --j) {
        const QChar c = code.at(j);
        if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) && file.mate.at(j) >= 0 && file.mate.at(j) < j) {
            j = file.mate.at(j);
            continue;
        }
        if (c == QLatin1Char('{'))
            return {};
        if (c == QLatin1Char('[')) {
            // An array literal holds what it is given; a subscript reads one member.
            const qsizetype before = skipSpaceBack(code, j - 1);
            if (before >= 0 && (isWordChar(code.at(before)) || code.at(before) == QLatin1Char(')') || code.at(before) == QLatin1Char(']')))
                return {};
            continue;
        }
        if (c != QLatin1Char('('))
            continue;
        const qsizetype before = skipSpaceBack(code, j - 1);
        if (before < 0 || !(isWordChar(code.at(before)) || code.at(before) == QLatin1Char(')') || code.at(before) == QLatin1Char(']')))
            continue; // grouping
        qsizetype start = before;
        while (start > 0 && (isWordChar(code.at(start - 1)) || code.at(start - 1) == QLatin1Char('.')))
            --start;
        const QString callee = code.mid(start, before - start + 1);
        if (keywords().contains(callee))
            return callee == QLatin1String("return") || callee == QLatin1String("typeof") || callee == QLatin1String("in")
                    || callee == QLatin1String("of") || callee == QLatin1String("case")
                ? enclosingCallee(file, j, stopAt)
                : QString();
        return callee.isEmpty() ? QStringLiteral("(…)") : callee;
    }
    return {};
}

struct Alias
{
    QString name;
    QString holder; // "window" or a root id: read as holder.name from any file; empty: a local
    QString declaredIn;
};

QString escaped(const QString &word)
{
    return QRegularExpression::escape(word);
}

void addRead(File &file, qsizetype at, qsizetype end, bool list)
{
    for (const Read &read : file.reads) {
        if (read.at == at)
            return;
    }
    file.reads.append({at, end, file.code.mid(at, end - at).simplified().remove(QLatin1Char(' ')), list});
}

void findServiceReads(File &file, const QList<Service> &services)
{
    for (const Service &service : services) {
        const QRegularExpression read(QStringLiteral("(?<![\\w$])%1\\s*\\.\\s*([\\w$]+)\\b").arg(escaped(service.name)));
        for (const QRegularExpressionMatch &m : read.globalMatch(file.code)) {
            // A member of something else ("x.backend"), unless a spread ("...backend").
            const qsizetype at = m.capturedStart();
            if (at > 0 && file.code.at(at - 1) == QLatin1Char('.') && !(at >= 3 && file.code.mid(at - 3, 3) == QLatin1String("...")))
                continue;
            const bool list = service.lists.contains(m.captured(1));
            if ((list || service.maps.contains(m.captured(1))) && !followedBy(file.code, m.capturedEnd(), QLatin1Char('(')))
                addRead(file, m.capturedStart(), m.capturedEnd(), list);
        }
    }
}

// Whether the expression from `begin` to `end` yields a list read in it as it is (not a member of
// it, not something a call makes of it).
bool yieldsList(const File &file, qsizetype begin, qsizetype end)
{
    const QString &code = file.code;
    for (const Read &read : file.reads) {
        if (!read.list || read.at < begin || read.at >= end || !enclosingCallee(file, read.at, begin).isEmpty())
            continue;
        // What the read is given to decides: the expression's value, an "or", a branch of a
        // choice; not a test (a condition, a comparison, a negation), a member or a call.
        const qsizetype next = skipSpace(code, read.end);
        const bool yielded = next >= end || code.mid(next, 2) == QLatin1String("||") || code.at(next) == QLatin1Char(':')
            || code.at(next) == QLatin1Char(')');
        const qsizetype prev = skipSpaceBack(code, read.at - 1);
        if (yielded && !(prev >= 0 && code.at(prev) == QLatin1Char('!')))
            return true;
    }
    return false;
}

// Names given a list as it is read: `property var name: …`, `const name = …`, `name = …`.
QList<Alias> findAliases(const File &file, const QSet<QString> &copies)
{
    QList<Alias> aliases;
    const QString &code = file.code;
    static const QRegularExpression property(QStringLiteral("(?m)^[ \\t]*(?:readonly[ \\t]+)?property[ \\t]+(?:var|variant)[ \\t]+([\\w$]+)[ \\t]*:"));
    for (const QRegularExpressionMatch &m : property.globalMatch(code)) {
        if (yieldsList(file, m.capturedEnd(), expressionEnd(file, m.capturedEnd())))
            aliases.append({m.captured(1), file.rootId, file.path});
    }
    static const QRegularExpression local(QStringLiteral("(?<![\\w.$])(?:const|let|var)[ \\t]+([\\w$]+)[ \\t]*=(?![=>])"));
    for (const QRegularExpressionMatch &m : local.globalMatch(code)) {
        if (yieldsList(file, m.capturedEnd(), expressionEnd(file, m.capturedEnd())))
            aliases.append({m.captured(1), QString(), file.path});
    }
    static const QRegularExpression assignment(QStringLiteral("(?<![\\w.$])(?:([\\w$]+)\\s*\\.\\s*)?([\\w$]+)[ \\t]*=(?![=>])"));
    for (const QRegularExpressionMatch &m : assignment.globalMatch(code)) {
        // Only a statement of its own: what stands before it on its line ends a statement.
        qsizetype before = m.capturedStart() - 1;
        while (before >= 0 && (code.at(before) == QLatin1Char(' ') || code.at(before) == QLatin1Char('\t')))
            --before;
        if (before >= 0 && !QStringLiteral("{};\n").contains(code.at(before)))
            continue;
        // A `list<…>` property takes a copy of what it is given.
        if (copies.contains(m.captured(2)) || !yieldsList(file, m.capturedEnd(), expressionEnd(file, m.capturedEnd())))
            continue;
        const QString holder = m.captured(1).isEmpty() || m.captured(1) == QLatin1String("root") ? file.rootId : m.captured(1);
        aliases.append({m.captured(2), holder, file.path});
    }
    return aliases;
}

// How code names something its file or its root (`holder`) declares: bare in the declaring file,
// through the holder's id from any file; `tail` follows the name ("\\b", or "\\s*\\(" for a call).
QStringList namedForms(const QString &name, const QString &holder, bool declaredHere, const QString &tail)
{
    QStringList forms;
    if (declaredHere)
        forms << QStringLiteral("(?<![\\w.$])%1%2").arg(escaped(name), tail);
    if (!holder.isEmpty())
        forms << QStringLiteral("(?<![\\w.$])%1\\s*\\.\\s*%2%3").arg(escaped(holder), escaped(name), tail);
    return forms;
}

// Adds the reads of the names that hold a list; true when one was new.
bool findAliasReads(File &file, const QList<Alias> &aliases)
{
    const qsizetype before = file.reads.size();
    for (const Alias &alias : aliases) {
        for (const QString &form : namedForms(alias.name, alias.holder, alias.declaredIn == file.path, QStringLiteral("\\b"))) {
            for (const QRegularExpressionMatch &m : QRegularExpression(form).globalMatch(file.code)) {
                const qsizetype end = m.capturedEnd();
                const qsizetype after = skipSpace(file.code, end);
                // A declaration, an assignment to the name or a binding of it is not a read.
                if (after < file.code.size() && (file.code.at(after) == QLatin1Char(':') || file.code.at(after) == QLatin1Char('(')))
                    continue;
                if (after + 1 < file.code.size() && file.code.at(after) == QLatin1Char('=') && file.code.at(after + 1) != QLatin1Char('=')
                    && file.code.at(after + 1) != QLatin1Char('>'))
                    continue;
                const qsizetype prev = skipSpaceBack(file.code, m.capturedStart() - 1);
                qsizetype wordStart = prev;
                while (wordStart > 0 && isWordChar(file.code.at(wordStart - 1)))
                    --wordStart;
                const QString previous = prev >= 0 ? file.code.mid(wordStart, prev - wordStart + 1) : QString();
                if (previous == QLatin1String("const") || previous == QLatin1String("let") || previous == QLatin1String("var")
                    || previous == QLatin1String("function"))
                    continue;
                addRead(file, m.capturedStart(), end, true);
            }
        }
    }
    return file.reads.size() > before;
}

struct Function
{
    QString name;
    QString file;
    QString holder;
    Span body;
};

QList<Function> findFunctions(const File &file)
{
    QList<Function> functions;
    static const QRegularExpression declaration(QStringLiteral("(?<![\\w.$])function\\s+([\\w$]+)\\s*\\("));
    for (const QRegularExpressionMatch &m : declaration.globalMatch(file.code)) {
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = file.mate.at(open);
        if (close < open)
            continue;
        const qsizetype brace = skipSpace(file.code, close + 1);
        if (brace < file.code.size() && file.code.at(brace) == QLatin1Char('{') && file.mate.at(brace) > brace)
            functions.append({m.captured(1), file.path, file.rootId, {brace, file.mate.at(brace) + 1}});
    }
    return functions;
}

QString where(const File &file, qsizetype at)
{
    return QStringLiteral("%1:%2").arg(QString(file.path).remove(kRoot)).arg(lineOf(file.code, at));
}

} // namespace

QList<Service> windowServices()
{
    const QList<QPair<QString, const QMetaObject *>> services = {
        {QStringLiteral("backend"), &Backend::staticMetaObject},
        {QStringLiteral("windowsTools"), &WindowsTools::staticMetaObject},
        {QStringLiteral("netTools"), &NetTools::staticMetaObject},
        {QStringLiteral("inputTools"), &InputTools::staticMetaObject},
        {QStringLiteral("windowsCleanup"), &WindowsCleanup::staticMetaObject},
        {QStringLiteral("gameLeftovers"), &GameLeftovers::staticMetaObject},
        {QStringLiteral("overlayHelper"), &OverlayWindowHelper::staticMetaObject},
        {QStringLiteral("autoClicker"), &AutoClicker::staticMetaObject},
    };
    QList<Service> out;
    for (const auto &[name, meta] : services) {
        Service service{name, {}, {}};
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QMetaType type = property.metaType();
            if (type == QMetaType::fromType<QVariantMap>() || type == QMetaType::fromType<QVariantHash>())
                service.maps << QString::fromLatin1(property.name());
            else if (type != QMetaType::fromType<QString>() && type != QMetaType::fromType<QByteArray>()
                     && QMetaType::canConvert(type, QMetaType::fromType<QSequentialIterable>()))
                service.lists << QString::fromLatin1(property.name());
        }
        out.append(service);
    }
    return out;
}

QHash<QString, QString> windowFiles()
{
    QHash<QString, QString> files;
    QDirIterator it(kRoot, {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            files.insert(file.fileName(), QString::fromUtf8(file.readAll()));
    }
    return files;
}

QStringList findings(const QHash<QString, QString> &sources, const QList<Service> &services)
{
    QList<File> files;
    static const QRegularExpression import(QStringLiteral("(?m)^\\s*import\\s+\\S+(?:\\s+[\\d.]+)?\\s+as\\s+([\\w$]+)"));
    static const QRegularExpression rootId(QStringLiteral("\\bid\\s*:\\s*([\\w$]+)"));
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        File file;
        file.path = it.key();
        file.code = blanked(it.value());
        pairBrackets(file);
        for (const QRegularExpressionMatch &m : import.globalMatch(it.value()))
            file.imports.insert(m.captured(1));
        file.rootId = rootId.match(file.code).captured(1);
        findLoops(file);
        findHandlers(file);
        findServiceReads(file, services);
        files.append(file);
    }
    // Components that views make once per row: their files, and inline components of that name.
    QSet<QString> delegateTypes;
    for (File &file : files)
        delegateTypes += findDelegates(file);
    static const QRegularExpression inlineComponent(QStringLiteral("(?<![\\w.$])component\\s+([A-Z][\\w$]*)\\s*:\\s*[\\w$.]+\\s*\\{"));
    for (File &file : files) {
        if (delegateTypes.contains(QFileInfo(file.path).completeBaseName()))
            file.delegates.append({0, file.code.size()});
        for (const QRegularExpressionMatch &m : inlineComponent.globalMatch(file.code)) {
            const qsizetype open = m.capturedEnd() - 1;
            if (delegateTypes.contains(m.captured(1)) && file.mate.at(open) > open)
                file.delegates.append({open, file.mate.at(open) + 1});
        }
    }
    // Names that hold a list, and names that hold those, until no new one turns up.
    QSet<QString> copies;
    static const QRegularExpression copy(QStringLiteral("\\bproperty\\s+list\\s*<[^>]*>\\s+([\\w$]+)"));
    for (const File &file : files) {
        for (const QRegularExpressionMatch &m : copy.globalMatch(file.code))
            copies.insert(m.captured(1));
    }
    QList<Alias> aliases;
    for (int round = 0; round < 4; ++round) {
        QList<Alias> found;
        for (const File &file : files)
            found += findAliases(file, copies);
        bool more = false;
        for (File &file : files)
            more = findAliasReads(file, found) || more;
        aliases = found;
        if (!more)
            break;
    }

    QStringList out;
    QSet<QString> seen;
    const auto report = [&out, &seen](const QString &finding) {
        if (!seen.contains(finding)) {
            seen.insert(finding);
            out.append(finding);
        }
    };
    // Functions that read a list or a map, and those that call them in the same file.
    QList<Function> reading;
    for (const File &file : files) {
        QList<Function> functions = findFunctions(file);
        QList<Function> live;
        for (const Function &f : functions) {
            if (std::any_of(file.reads.cbegin(), file.reads.cend(), [&f](const Read &r) { return f.body.contains(r.at); }))
                live.append(f);
        }
        for (bool grew = true; grew;) {
            grew = false;
            for (const Function &f : functions) {
                if (std::any_of(live.cbegin(), live.cend(), [&f](const Function &l) { return l.name == f.name; }))
                    continue;
                const bool calls = std::any_of(live.cbegin(), live.cend(), [&](const Function &l) {
                    return QRegularExpression(QStringLiteral("(?<![\\w$])%1\\s*\\(").arg(escaped(l.name)))
                        .match(file.code.mid(f.body.begin, f.body.end - f.body.begin))
                        .hasMatch();
                });
                if (calls) {
                    live.append(f);
                    grew = true;
                }
            }
        }
        reading += live;
    }

    for (const File &file : files) {
        const QString &code = file.code;
        for (const Read &read : file.reads) {
            const QString what = read.list ? QStringLiteral("the list") : QStringLiteral("the map");
            if (inDelegate(file, read.at) && !inHandler(file, read.at)) {
                report(QStringLiteral("%1: %2 %3 read by each delegate of a view").arg(where(file, read.at), what, read.text));
                continue;
            }
            if (inLoop(file, read.at)) {
                report(QStringLiteral("%1: %2 %3 read at each step of a loop").arg(where(file, read.at), what, read.text));
                continue;
            }
            if (!read.list)
                continue;
            static const QRegularExpression walk(QStringLiteral("^\\s*\\.\\s*(%1)\\s*\\(").arg(kWalkMethods));
            const QRegularExpressionMatch method = walk.match(code.mid(read.end, 80));
            if (method.hasMatch()) {
                report(QStringLiteral("%1: the list %2 walked by %3()").arg(where(file, read.at), read.text, method.captured(1)));
                continue;
            }
            const qsizetype prev = skipSpaceBack(code, read.at - 1);
            if (prev >= 2 && code.mid(prev - 2, 3) == QLatin1String("...")) {
                report(QStringLiteral("%1: the list %2 walked by a spread").arg(where(file, read.at), read.text));
                continue;
            }
            if (!wholeRead(code, read))
                continue;
            const QString callee = enclosingCallee(file, read.at);
            const bool serviceMethod = std::any_of(services.cbegin(), services.cend(), [&callee](const Service &s) {
                return callee.startsWith(s.name + QLatin1Char('.'));
            });
            if (!callee.isEmpty() && !serviceMethod)
                report(QStringLiteral("%1: the list %2 handed to %3(), which reads it again at each step")
                           .arg(where(file, read.at), read.text, callee));
        }
        // The same map read twice in one line: each read converts the whole map again.
        QHash<QString, int> perLine;
        for (const Read &read : file.reads) {
            const QString key = QStringLiteral("%1|%2").arg(lineOf(code, read.at)).arg(read.text);
            if (!read.list && ++perLine[key] == 2)
                report(QStringLiteral("%1: the map %2 read twice in one expression").arg(where(file, read.at), read.text));
        }
        // A call, inside a loop, of a function that reads a list or a map.
        for (const Function &f : reading) {
            for (const QString &form : namedForms(f.name, f.holder, f.file == file.path, QStringLiteral("\\s*\\("))) {
                for (const QRegularExpressionMatch &m : QRegularExpression(form).globalMatch(code)) {
                    const qsizetype prev = skipSpaceBack(code, m.capturedStart() - 1);
                    if (prev >= 7 && code.mid(prev - 7, 8) == QLatin1String("function"))
                        continue;
                    if (inDelegate(file, m.capturedStart()) && !inHandler(file, m.capturedStart()))
                        report(QStringLiteral("%1: %2() reads a service's list or map, called by each delegate of a view")
                                   .arg(where(file, m.capturedStart()), f.name));
                    else if (inLoop(file, m.capturedStart()))
                        report(QStringLiteral("%1: %2() reads a service's list or map, called at each step of a loop")
                                   .arg(where(file, m.capturedStart()), f.name));
                }
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace LiveListReads
