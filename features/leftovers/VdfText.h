#pragma once

#include <QList>
#include <QString>

// Valve's text KeyValues, as Steam writes libraryfolders.vdf and its app manifests: quoted keys
// followed by a quoted value or a braced block. The reader is tolerant (bare words, comments,
// platform conditions) and strict where it matters: any framing fault fails the whole text, and
// blocks nest at most 64 deep so that a hostile file cannot exhaust the stack.

struct VdfNode
{
    QString key;
    QString value;
    bool isObject = false;
    QList<VdfNode> children;
};

struct VdfTokenizer
{
    const QString &text;
    qint32 position = 0;
};

enum class VdfToken { End, Open, Close, String, Condition, Error };

// The deepest nesting of blocks accepted below the top level.
constexpr int vdfMaxDepth = 64;

// Reads a whole text into root (reset first; one leading U+FEFF ignored). False on any fault;
// root then holds what was read before it, and callers ignore it.
bool parseVdfText(const QString &text, VdfNode &root);
VdfToken nextVdfToken(VdfTokenizer &tokenizer, QString &tokenText);
bool parseVdfList(VdfTokenizer &tokenizer, QList<VdfNode> &list, int depth, bool topLevel);

// The first child whose key equals name ignoring case, when it is of the kind asked for (a block
// or a string pair); null otherwise. A later child of the same key is never consulted.
const VdfNode *findVdfChild(const VdfNode &node, const QString &name, bool wantObject);
