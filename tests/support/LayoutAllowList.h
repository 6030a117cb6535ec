#pragma once

#include "tests/support/LayoutInspector.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What the layout inspector may report because it is meant to be so, read from one file. Each
// entry is a line "<kind> <path pattern> -- <reason>": the finding's kind, a pattern its path
// must match whole (* stands for any run of characters) and why the case is intended. Blank
// lines and lines starting with # are comments.
class LayoutAllowList
{
public:
    // The allow-list the window tests share.
    static const LayoutAllowList &shared();
    static LayoutAllowList fromText(const QString &text);

    bool allows(const LayoutFinding &finding) const;
    // The lines that are not entries: a missing reason, an unknown kind, no pattern.
    QStringList errors() const { return m_errors; }
    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry
    {
        QString kind;
        QRegularExpression path;
        QString reason;
    };

    QList<Entry> m_entries;
    QStringList m_errors;
};
