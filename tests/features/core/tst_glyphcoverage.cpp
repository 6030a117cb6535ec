#include "features/core/GlyphCoverage.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

// The glyph check against the fonts this machine really has and the icon font the program
// registers: a letter is drawn, a character no font has is not, and the icon font's own
// characters are drawn in that font once it is registered.
class TestGlyphCoverage : public QObject
{
    Q_OBJECT

private slots:
    void installedAndRegisteredFonts()
    {
        const QFont font = QGuiApplication::font();
        QVERIFY(installedFontsDraw(QStringLiteral("A"), font));
        QVERIFY(installedFontsDraw(QString(), font));
        // A private-use character of the last plane: no font assigns it.
        QVERIFY(!installedFontsDraw(QString::fromUcs4(U"\U0010FFFD"), font));
        QVERIFY(!installedFontsDraw(QStringLiteral("A") + QString::fromUcs4(U"\U0010FFFD"), font));

        // The icon font's eye, at its private-use code point: none of the text fonts has it (and Qt
        // looks for such a character in the font asked for only), the registered icon font does.
        const QString eye = QString(QChar(0xe8f4));
        QVERIFY(!installedFontsDraw(eye, font));
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Pacefire/MaterialIcons.otf")) >= 0);
        QVERIFY(!installedFontsDraw(eye, font));
        QVERIFY(installedFontsDraw(eye, QFont(QStringLiteral("Material Icons Outlined"))));
    }
};

QTEST_MAIN(TestGlyphCoverage)
#include "tst_glyphcoverage.moc"
