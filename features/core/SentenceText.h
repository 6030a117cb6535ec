#pragma once

#include <QString>

// The text as the end of a sentence: with a full stop after it, unless it already ends in a mark
// that closes one (".", "!", "?", or the "…" that cuts a list short), which would read as two.
QString withFullStop(const QString &text);
