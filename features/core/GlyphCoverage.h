#pragma once

#include <QFont>
#include <QString>

// Whether the fonts the application can use (those installed and those it registered itself)
// draw every character of the text in the font given or through Qt's fallback to another font:
// a character that none of them has would show as an empty box.
bool installedFontsDraw(const QString &text, const QFont &font);
