#include "features/core/GlyphCoverage.h"

#include <QGlyphRun>
#include <QTextLayout>

bool installedFontsDraw(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return true;
    // Laid out as a text item lays it out: each run names the font that draws it, and a
    // character no font has keeps the first font's missing-glyph index, 0.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (std::find(glyphs.cbegin(), glyphs.cend(), quint32(0)) != glyphs.cend())
            return false;
    }
    return true;
}
