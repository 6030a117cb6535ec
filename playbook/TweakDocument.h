#pragma once

#include "playbook/PlaybookAction.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The reader of tweak documents: a small subset of YAML read line by line. Top-level keys
// ("title", "description", "builds", "cpuArch", "option", "exeDir") start in column 0; action
// items are "- !tag:" headers, each followed by a flow map in braces on the same line or by one
// "key: value" line per key, indented deeper than the dash (block scalars with "|" and ">"
// included). Nothing here reports to the user: an unusable line or item is passed over, and
// counted where the format says so.

// Whether an item (or, for its top-level keys, a whole document) applies to this machine.
enum class Applicability {
    Applicable = 0,
    // Asks for something this system does not provide: an install-time option, files next to
    // the executable, running as the plain non-elevated user. Counted as unsupported.
    Unsupported = 1,
    // Made for another Windows build or processor: skipped silently.
    NotApplicable = 2,
};

// What addActionItem needs of the document being read.
struct TweakReadContext
{
    QString relativePath;
    int *unsupportedCount = nullptr;
    // Receives a line for each item the builder refused; may be null.
    QStringList *problems = nullptr;
};

// The actions built from a document's items, in document order. relativePath is the document's
// path below the catalogue root with its ".yml" suffix. *unsupportedCount receives how many items
// were not built (unsupported tag words and items of this machine's build and processor that are
// unsupported or refused). problems, when given, receives a line for each refused item and for
// each line that starts like an item but cannot be read as one.
QList<PlaybookAction> readTweakActions(const QString &text, const QString &relativePath, int *unsupportedCount,
                                       QStringList *problems = nullptr);

// Runs the applicability test on an item's keys and builds it when it applies: appends the
// action, or counts the item when it is unsupported or refused.
void addActionItem(const TweakReadContext &context, const QString &tag, const QHash<QString, QString> &keys, int itemIndex,
                   QList<PlaybookAction> &actions);

// Tests "builds" (every constraint of the list must hold for this Windows build, and at least one
// must be given), "cpuArch" (this processor), "option", "exeDir" and "runas" currentUser, in this
// order.
Applicability itemApplicability(const QHash<QString, QString> &keys);

// The value of a top-level key (the first line starting with it in column 0, any letter case), or
// a null string when the document has none.
QString topLevelValue(const QString &text, const QString &key);

// A scalar as YAML writes it: single-quoted (two quotes for one), double-quoted (\n, \t and
// escaped characters), or plain with a " #" comment cut off. A quote left open keeps the rest.
QString unquoteScalar(const QString &text);

// The tag words never built ("taskkill", "appx", "file", …), in lower case.
const QSet<QString> &unsupportedTagWords();
