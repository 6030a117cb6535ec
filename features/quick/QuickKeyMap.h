#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct PlaybookTweak;

// The change keys of the one-click items, by item id in ascending order. A change key is the
// snapshot key of one playbook action; it is compared as an exact string and never parsed.
using QuickKeyMap = QMap<QString, QStringList>;

// The map as a JSON object; entries with no key are left out.
QJsonObject keyMapToJson(const QuickKeyMap &map);
// A JSON object read back as a key map: every member read as a string list, members with no
// key left out; anything but an object gives an empty map.
QuickKeyMap keyMapFromJson(const QJsonValue &value);
// The ids of the map's entries that hold at least one key, in map order.
QStringList keyMapIds(const QuickKeyMap &map);

// Adds source's keys to result: for each source entry of a one-click item (other ids are passed
// over), in id order, each non-empty key that passes keep and is not in result's list for that
// id yet, in list order. An entry of result is made on its first key.
void mergeQuickKeys(const std::function<bool(const QString &key)> &keep, QuickKeyMap &result, const QuickKeyMap &source);

// The change keys of all the tweak's actions, in action order, each once: a power setting keyed
// for the power plan active now, and none for it when that plan cannot be read.
QStringList tweakChangeKeys(const PlaybookTweak &tweak);
