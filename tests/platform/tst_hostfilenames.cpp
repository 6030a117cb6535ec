#include "platform/sim/HostFileNames.h"

#include <QRegularExpression>
#include <QTest>

using platform::sim::decodeHostName;
using platform::sim::encodeHostName;

// Names of the host's files as bytes: every name comes back to the bytes it was read from, valid
// UTF-8 reads as its text, and what is not UTF-8 stays text that patterns can match.
class TestHostFileNames : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
};

void TestHostFileNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty: not checked
    QTest::newRow("ASCII") << QByteArray("setup.tmp") << QStringLiteral("setup.tmp");
    QTest::newRow("UTF-8") << QByteArray("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x8E\xAE") << QString::fromUtf8("Zażółć 🎮");
    QTest::newRow("a Latin-1 byte") << QByteArray("caf\xE9.txt") << QStringLiteral("caf") + QChar(0xF7E9) + QStringLiteral(".txt");
    QTest::newRow("a cut sequence at the end") << QByteArray("half\xC5") << QStringLiteral("half") + QChar(0xF7C5);
    QTest::newRow("a lone continuation byte") << QByteArray("\x80x") << QChar(0xF780) + QStringLiteral("x");
    QTest::newRow("an overlong slash") << QByteArray("a\xC0\xAF") << QStringLiteral("a") + QChar(0xF7C0) + QChar(0xF7AF);
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80") << QString(QChar(0xF7ED)) + QChar(0xF7A0) + QChar(0xF780);
    QTest::newRow("beyond Unicode") << QByteArray("\xF4\x90\x80\x80") << QString();
    // UTF-8 that itself spells a character standing for a byte: kept byte by byte, so it never
    // meets the name of that byte.
    QTest::newRow("UTF-8 of U+F780") << QByteArray("\xEF\x9E\x80") << QString();
    QTest::newRow("the byte 0x80 itself") << QByteArray("\x80") << QString(QChar(0xF780));
    QTest::newRow("bytes 0xFE 0xFF") << QByteArray("\xFE\xFF") << QString(QChar(0xF7FE)) + QChar(0xF7FF);
}

void TestHostFileNames::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString decoded = decodeHostName(bytes);
    if (!text.isEmpty())
        QCOMPARE(decoded, text);
    QCOMPARE(encodeHostName(decoded), bytes);
    // Valid text: a pattern over the whole name matches.
    QVERIFY(QRegularExpression(QStringLiteral("^.*$"), QRegularExpression::DotMatchesEverythingOption).match(decoded).hasMatch());
    QVERIFY(decodeHostName("\xEF\x9E\x80") != decodeHostName("\x80"));
}

QTEST_GUILESS_MAIN(TestHostFileNames)
#include "tst_hostfilenames.moc"
