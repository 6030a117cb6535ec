#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The selective optimization's journal, optimization_journal.json: {"state", "updatedAt",
// "baseline", "schemaVersion", "lastAppliedTweakIds", "completedTweakIds"}; journals of an earlier
// version hold their ids under "appliedTweakIds" alone.

// The tweak ids of the journal's list under key (or under "appliedTweakIds" when it has no such
// key), in order, each once: elements that are not strings, and empty ones, are left out.
QStringList optimizationJournalIds(const QJsonObject &journal, const QString &key);
