#pragma once

#include <QJsonValue>
#include <QStringList>

// The elements of a JSON array as strings; an element that is not a string reads as an empty
// string, and anything but an array as an empty list.
QStringList jsonStringList(const QJsonValue &value);
