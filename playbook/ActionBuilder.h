#pragma once

#include "playbook/PlaybookAction.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Turns one tagged item of a tweak document into a PlaybookAction, or refuses it. Tags are
// compared in lower case: "registryValue", "registryKey", "service", "scheduledTask", "cmd",
// "powerShell" and "run" are built; every other tag is refused. relativePath is the document's
// path below the catalogue root ("qol/example.yml") and itemIndex the item's index among the
// document's items that reach the builder; both name command actions ("qol/example.yml#2:ps").
// *ok is true only for an accepted item; refusal, when given, receives why an item was refused.
PlaybookAction buildPlaybookAction(const QString &tag, const QHash<QString, QString> &item, const QString &relativePath,
                                   int itemIndex, bool *ok, QString *refusal = nullptr);

// The bytes to store for a registry value of a kind, from the data text of a document (trimmed
// first). Never fails: text that does not read as the kind asks gives 0 or its own bytes.
// Strings: UTF-16LE and a NUL. Binary: hexadecimal digits (blanks and hyphens ignored), else
// Base64, else the text's UTF-8. DWord/QWord: "0x" and hexadecimal, or unsigned or signed
// decimal, little-endian. MultiString: items split at "\0" (backslash, zero) and line feeds.
QByteArray registryDataFromText(const QString &text, int valueKind);

// "true", "yes" or "1" (trimmed, any letter case); false otherwise, also for an empty text.
bool parseFlag(const QString &text);
// Forward slashes to backslashes, then trimmed.
QString normalizeRegistryPath(const QString &text);
// Whether a command names files the catalogue does not carry: the "AtlasModules" or
// "AtlasDesktop" folders (any letter case), or a script addressed relative to the current
// folder (".\").
bool commandNeedsMissingFiles(const QString &text);
