#pragma once

#include <QString>

// A message of the game booster in both languages, with its notification type ("success",
// "warning", "error", "notice"); the glue keeps the one of the UI language.
struct BoosterNotice
{
    QString type;
    QString pl;
    QString en;

    bool operator==(const BoosterNotice &) const = default;
};
