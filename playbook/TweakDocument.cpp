#include "playbook/TweakDocument.h"

#include "playbook/ActionBuilder.h"

#include "platform/Machine.h"
#include "platform/SystemInfo.h"

#include <QRegularExpression>

namespace {

using KeyMap = QHash<QString, QString>;

// Compiled before first use, so that threads matching a shared pattern never race to compile it.
QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression expression(pattern);
    expression.optimize();
    return expression;
}

const QRegularExpression &flowItemPattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral("^\\s*-\\s*!(?<tag>[A-Za-z]+)\\s*:\\s*\\{(?<body>.*)\\}\\s*(#.*)?$"));
    return pattern;
}

const QRegularExpression &blockHeaderPattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral("^(?<indent>\\s*)-\\s*!(?<tag>[A-Za-z]+)\\s*:\\s*(#.*)?$"));
    return pattern;
}

const QRegularExpression &blockKeyPattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral("^\\s*(?<key>[A-Za-z0-9_]+)\\s*:\\s*(?<value>.*)$"));
    return pattern;
}

// A line that starts like an item header; when neither item pattern reads it, the document is
// malformed there.
const QRegularExpression &itemLikePattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral("^\\s*-\\s*!"));
    return pattern;
}

const QRegularExpression &buildConstraintPattern()
{
    static const QRegularExpression pattern = compiled(QStringLiteral("^(>=|<=|>|<|=|!=)?\\s*(\\d+)$"));
    return pattern;
}

// Indentation counts spaces and tabs only.
int leadOf(const QString &line)
{
    int lead = 0;
    while (lead < line.size() && (line[lead] == QLatin1Char(' ') || line[lead] == QLatin1Char('\t')))
        ++lead;
    return lead;
}

// The pieces of a flow map's body, split at commas outside quotes (quotes stay in the pieces;
// brackets and braces do not protect commas).
QStringList splitFlowBody(const QString &body)
{
    QStringList pieces;
    QString current;
    bool inSingle = false;
    bool inDouble = false;
    const auto finishPiece = [&] {
        const QString piece = current.trimmed();
        if (!piece.isEmpty())
            pieces.append(piece);
        current.clear();
        inSingle = false;
        inDouble = false;
    };
    for (const QChar c : body) {
        if (c == QLatin1Char('\'') && !inDouble) {
            inSingle = !inSingle;
        } else if (c == QLatin1Char('"') && !inSingle) {
            inDouble = !inDouble;
        } else if (c == QLatin1Char(',') && !inSingle && !inDouble) {
            finishPiece();
            continue;
        }
        current.append(c);
    }
    finishPiece();
    return pieces;
}

KeyMap readFlowMap(const QString &body)
{
    KeyMap keys;
    for (const QString &piece : splitFlowBody(body)) {
        const qsizetype colon = piece.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        keys.insert(piece.left(colon).trimmed(), unquoteScalar(piece.mid(colon + 1)));
    }
    return keys;
}

// Reads a "|" (literal) or ">" (folded) scalar from line `next` on; the scalar ends at the first
// non-empty line indented no deeper than its key line. Returns the line to go on with.
qsizetype readBlockScalar(const QStringList &lines, qsizetype next, int keyLead, bool folded, QString *value)
{
    QStringList entries;
    int scalarIndent = -1;
    for (; next < lines.size(); ++next) {
        const QString &line = lines[next];
        if (line.trimmed().isEmpty()) {
            entries.append(QString());
            continue;
        }
        const int lead = leadOf(line);
        if (lead <= keyLead)
            break;
        if (scalarIndent < 0)
            scalarIndent = lead;
        entries.append(line.mid(qMin(lead, scalarIndent)));
    }
    while (!entries.isEmpty() && entries.last().isEmpty())
        entries.removeLast();

    QString result;
    if (!folded) {
        result = entries.join(QLatin1Char('\n'));
    } else {
        for (const QString &entry : std::as_const(entries)) {
            if (entry.isEmpty()) {
                result.append(QLatin1Char('\n'));
                continue;
            }
            if (!result.isEmpty() && !result.endsWith(QLatin1Char('\n')))
                result.append(QLatin1Char(' '));
            result.append(entry.trimmed());
        }
    }
    *value = result.trimmed();
    return next;
}

// Reads the key lines of a block item from line `next` on; the item ends at the first non-empty
// line indented no deeper than its dash. Returns the line to go on with.
qsizetype readBlockItem(const QStringList &lines, qsizetype next, int indent, KeyMap *keys)
{
    while (next < lines.size()) {
        const QString &line = lines[next];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            ++next;
            continue;
        }
        const int lead = leadOf(line);
        if (lead <= indent)
            return next;
        const QRegularExpressionMatch match = trimmed.startsWith(QLatin1Char('#')) ? QRegularExpressionMatch()
                                                                                   : blockKeyPattern().match(trimmed);
        if (!match.hasMatch()) {
            ++next;
            continue;
        }
        QString value = match.captured(u"value").trimmed();
        if (value.startsWith(QLatin1Char('|')) || value.startsWith(QLatin1Char('>'))) {
            next = readBlockScalar(lines, next + 1, lead, value.startsWith(QLatin1Char('>')), &value);
        } else {
            value = unquoteScalar(value);
            ++next;
        }
        keys->insert(match.captured(u"key"), value);
    }
    return next;
}

bool buildConstraintHolds(const QString &op, qint64 build, qint64 n)
{
    if (op == QLatin1String(">="))
        return build >= n;
    if (op == QLatin1String("<="))
        return build <= n;
    if (op == QLatin1String(">"))
        return build > n;
    if (op == QLatin1String("<"))
        return build < n;
    if (op == QLatin1String("!="))
        return build != n;
    return build == n;
}

bool buildsApply(const QString &builds)
{
    QString list = builds.trimmed();
    if (list.startsWith(QLatin1Char('[')) && list.endsWith(QLatin1Char(']')))
        list = list.mid(1, list.size() - 2);
    const qint64 build = platform::systemInfo().windowsVersion().build;
    bool tested = false;
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString constraint = unquoteScalar(entry.trimmed()).trimmed();
        if (constraint.isEmpty())
            continue;
        const QRegularExpressionMatch match = buildConstraintPattern().match(constraint);
        if (!match.hasMatch())
            return false;
        bool fits = false;
        int n = match.captured(2).toInt(&fits, 10);
        if (!fits)
            n = 0;
        if (!buildConstraintHolds(match.captured(1), build, n))
            return false;
        tested = true;
    }
    return tested;
}

QString processorName()
{
    const QString name = platform::systemInfo().processorArchitecture().toLower();
    if (name == QLatin1String("x86_64"))
        return QStringLiteral("x64");
    if (name == QLatin1String("i386"))
        return QStringLiteral("x86");
    return name;
}

} // namespace

QList<PlaybookAction> readTweakActions(const QString &text, const QString &relativePath, int *unsupportedCount,
                                       QStringList *problems)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));

    int unsupported = 0;
    int itemIndex = 0;
    const TweakReadContext context{relativePath, &unsupported, problems};
    QList<PlaybookAction> actions;
    const auto itemDone = [&](const QString &tag, const KeyMap &keys) {
        if (unsupportedTagWords().contains(tag.toLower())) {
            // Never built and takes no index; counted unless made for another machine anyway.
            if (itemApplicability(keys) != Applicability::NotApplicable)
                ++unsupported;
            return;
        }
        addActionItem(context, tag, keys, itemIndex++, actions);
    };

    qsizetype i = 0;
    while (i < lines.size()) {
        const QString &line = lines[i];
        // Every item starts with a dash; other lines are skipped before any pattern runs, which
        // keeps loading the catalogue cheap.
        if (!line.trimmed().startsWith(QLatin1Char('-'))) {
            ++i;
            continue;
        }
        if (const QRegularExpressionMatch flow = flowItemPattern().match(line); flow.hasMatch()) {
            itemDone(flow.captured(u"tag"), readFlowMap(flow.captured(u"body")));
            ++i;
            continue;
        }
        if (const QRegularExpressionMatch header = blockHeaderPattern().match(line); header.hasMatch()) {
            KeyMap keys;
            i = readBlockItem(lines, i + 1, int(header.capturedLength(u"indent")), &keys);
            itemDone(header.captured(u"tag"), keys);
            continue;
        }
        if (problems && itemLikePattern().match(line).hasMatch())
            problems->append(QStringLiteral("line %1 looks like an action item but is not one").arg(i + 1));
        ++i;
    }
    if (unsupportedCount)
        *unsupportedCount = unsupported;
    return actions;
}

void addActionItem(const TweakReadContext &context, const QString &tag, const QHash<QString, QString> &keys, int itemIndex,
                   QList<PlaybookAction> &actions)
{
    switch (itemApplicability(keys)) {
    case Applicability::NotApplicable:
        return;
    case Applicability::Unsupported:
        ++*context.unsupportedCount;
        return;
    case Applicability::Applicable:
        break;
    }
    bool ok = false;
    QString refusal;
    const PlaybookAction action = buildPlaybookAction(tag, keys, context.relativePath, itemIndex, &ok, &refusal);
    if (ok) {
        actions.append(action);
        return;
    }
    ++*context.unsupportedCount;
    if (context.problems)
        context.problems->append(QStringLiteral("item %1 (!%2) not built: %3").arg(QString::number(itemIndex), tag, refusal));
}

Applicability itemApplicability(const QHash<QString, QString> &keys)
{
    if (keys.contains(QStringLiteral("builds")) && !buildsApply(keys.value(QStringLiteral("builds"))))
        return Applicability::NotApplicable;
    if (keys.contains(QStringLiteral("cpuArch")) && keys.value(QStringLiteral("cpuArch")).trimmed().toLower() != processorName())
        return Applicability::NotApplicable;
    if (!keys.value(QStringLiteral("option")).trimmed().isEmpty())
        return Applicability::Unsupported;
    if (parseFlag(keys.value(QStringLiteral("exeDir"))))
        return Applicability::Unsupported;
    if (keys.value(QStringLiteral("runas")).trimmed().compare(QLatin1String("currentUser"), Qt::CaseInsensitive) == 0)
        return Applicability::Unsupported;
    return Applicability::Applicable;
}

QString topLevelValue(const QString &text, const QString &key)
{
    // A handful of keys are asked for in every document: each pattern is compiled once per thread.
    thread_local QHash<QString, QRegularExpression> patterns;
    auto pattern = patterns.constFind(key);
    if (pattern == patterns.cend()) {
        QRegularExpression expression(QStringLiteral("^%1\\s*:\\s*(?<v>.+)$").arg(QRegularExpression::escape(key)),
                                      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        expression.optimize();
        pattern = patterns.insert(key, expression);
    }
    const QRegularExpressionMatch match = pattern->match(text);
    if (!match.hasMatch())
        return QString();
    return unquoteScalar(match.captured(u"v").trimmed());
}

QString unquoteScalar(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && t[0] == QLatin1Char('\'')) {
        QString value;
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (t[i] != QLatin1Char('\'')) {
                value.append(t[i]);
            } else if (i + 1 < t.size() && t[i + 1] == QLatin1Char('\'')) {
                value.append(QLatin1Char('\''));
                ++i;
            } else {
                return value;
            }
        }
        return t.mid(1);
    }
    if (t.size() >= 2 && t[0] == QLatin1Char('"')) {
        QString value;
        for (qsizetype i = 1; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == QLatin1Char('\\') && i + 1 < t.size()) {
                const QChar escaped = t[++i];
                value.append(escaped == QLatin1Char('n') ? QChar(u'\n') : escaped == QLatin1Char('t') ? QChar(u'\t') : escaped);
            } else if (c == QLatin1Char('"')) {
                return value;
            } else {
                value.append(c);
            }
        }
        return t.mid(1);
    }
    const qsizetype comment = t.indexOf(QLatin1String(" #"));
    return comment >= 1 ? t.left(comment).trimmed() : t;
}

const QSet<QString> &unsupportedTagWords()
{
    static const QSet<QString> words = {
        QStringLiteral("writestatus"), QStringLiteral("task"), QStringLiteral("appx"), QStringLiteral("install"),
        QStringLiteral("uninstall"), QStringLiteral("file"), QStringLiteral("taskkill"), QStringLiteral("app"),
        QStringLiteral("microsoft"), QStringLiteral("sechealthui"), QStringLiteral("disable"),
    };
    return words;
}
