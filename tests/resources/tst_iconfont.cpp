// The icon font that ships as a resource: it loads under the family name the interface asks
// for, and every ligature of the interface's icon table (read from the table itself) turns into
// one drawn glyph of that font, the fallback included.

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTextLayout>

namespace {

const QString kFamily = QStringLiteral("Material Icons Outlined");

struct Shaped
{
    int glyphs = 0;
    quint32 firstGlyph = 0;
    QRawFont font;
};

// Lays the word out in the icon font as a Text item would and counts the glyphs that result.
Shaped shape(const QString &word)
{
    QFont font(kFamily);
    font.setPixelSize(24);
    QTextLayout layout(word, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Shaped result;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (result.glyphs == 0 && !run.glyphIndexes().isEmpty()) {
            result.firstGlyph = run.glyphIndexes().constFirst();
            result.font = run.rawFont();
        }
        result.glyphs += int(run.glyphIndexes().size());
    }
    return result;
}

} // namespace

class TestIconFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Pacefire/MaterialIcons.otf"));
        QVERIFY2(id >= 0, "the icon font resource does not load");
        QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(kFamily));

        // The table the components use, evaluated as it stands (less its library pragma).
        QFile file(QStringLiteral(":/qt/qml/Pacefire/components/iconTable.js"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QString source = QString::fromUtf8(file.readAll());
        source.remove(QStringLiteral(".pragma library"));
        QJSEngine engine;
        const QJSValue result = engine.evaluate(source);
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        const QJSValue ligatures = engine.globalObject().property(QStringLiteral("ligatures"));
        QJSValueIterator it(ligatures);
        while (it.hasNext()) {
            it.next();
            m_ligatures.insert(it.value().toString());
        }
        m_fallback = engine.globalObject().property(QStringLiteral("fallback")).toString();
        QCOMPARE(m_fallback, QStringLiteral("help"));
    }

    void everyLigatureIsOneGlyphOfTheFont()
    {
        QVERIFY(m_ligatures.size() >= 40);
        QSet<QString> words = m_ligatures;
        words.insert(m_fallback);
        for (const QString &word : std::as_const(words)) {
            const Shaped shaped = shape(word);
            QVERIFY2(shaped.glyphs == 1, qPrintable(QStringLiteral("'%1' gives %2 glyphs").arg(word).arg(shaped.glyphs)));
            QCOMPARE(shaped.font.familyName(), kFamily);
            QVERIFY2(shaped.firstGlyph != 0, qPrintable(word));
            QVERIFY2(!shaped.font.pathForGlyph(shaped.firstGlyph).isEmpty(), qPrintable(word));
        }
    }

    // A word that names no icon stays letters: the check above can fail.
    void aWordWithoutAnIconStaysLetters()
    {
        QVERIFY(shape(QStringLiteral("nosuchiconname")).glyphs > 1);
    }

private:
    QSet<QString> m_ligatures;
    QString m_fallback;
};

QTEST_MAIN(TestIconFont)

#include "tst_iconfont.moc"
