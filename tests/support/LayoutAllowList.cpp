#include "LayoutAllowList.h"

#include <QFile>

namespace {

const QStringList kKinds = {QStringLiteral("elided"), QStringLiteral("cut"), QStringLiteral("overlap"), QStringLiteral("split"),
                            QStringLiteral("unseen"), QStringLiteral("cramped"), QStringLiteral("gap"), QStringLiteral("outside"), QStringLiteral("noScrollCue"),
                            QStringLiteral("overDialog"), QStringLiteral("hoverUnderDialog"), QStringLiteral("focusUnseen")};

QRegularExpression patternOf(const QString &glob)
{
    QString expression;
    for (const QChar c : glob)
        expression += c == QLatin1Char('*') ? QStringLiteral(".*") : QRegularExpression::escape(QString(c));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression));
}

} // namespace

const LayoutAllowList &LayoutAllowList::shared()
{
    static const LayoutAllowList list = [] {
        QFile file(QStringLiteral(PACEFIRE_LAYOUT_ALLOWLIST));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            LayoutAllowList missing;
            missing.m_errors << QStringLiteral("the allow-list %1 cannot be read").arg(file.fileName());
            return missing;
        }
        return fromText(QString::fromUtf8(file.readAll()));
    }();
    return list;
}

LayoutAllowList LayoutAllowList::fromText(const QString &text)
{
    LayoutAllowList list;
    int number = 0;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype dashes = line.indexOf(QLatin1String(" -- "));
        const QString reason = dashes < 0 ? QString() : line.mid(dashes + 4).trimmed();
        const QStringList head = line.left(dashes < 0 ? line.size() : dashes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (head.size() != 2 || !kKinds.contains(head.at(0)) || reason.isEmpty()) {
            list.m_errors << QStringLiteral("allow-list line %1 is not \"<kind> <path pattern> -- <reason>\" with a known kind: %2")
                                 .arg(number)
                                 .arg(line);
            continue;
        }
        list.m_entries << Entry{head.at(0), patternOf(head.at(1)), reason};
    }
    return list;
}

bool LayoutAllowList::allows(const LayoutFinding &finding) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&finding](const Entry &entry) {
        return entry.kind == finding.kind && entry.path.match(finding.path).hasMatch();
    });
}
