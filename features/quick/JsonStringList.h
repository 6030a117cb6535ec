#pragma once

#include <QJsonValue>
#include <QStringList>

// The strings of a JSON array; empty for anything else. Elements that are not strings are
// passed over.
QStringList jsonStringList(const QJsonValue &value);
