#include "platform/statefile/IniText.h"

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

// The settings are read from memory, so that a full disk cannot stop their read. What is read
// must be what the toolkit's own INI reader reads from the same text, for the values the
// program writes and for text a user edited by hand: each row is read both ways and compared.
class TestIniText : public QObject
{
    Q_OBJECT

private slots:
    void writtenValues_data();
    void writtenValues();
    void handWritten_data();
    void handWritten();
};

namespace {

struct Reading
{
    QMap<QString, QVariant> values;
    bool formatError = false;
};

Reading readByToolkit(const QByteArray &text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    Reading reading;
    // As the file is opened: the status changes once a value is read.
    reading.formatError = settings.status() == QSettings::FormatError;
    for (const QString &key : settings.allKeys())
        reading.values.insert(key, settings.value(key));
    return reading;
}

QByteArray writtenByToolkit(const QMap<QString, QVariant> &values)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString describe(const QMap<QString, QVariant> &values)
{
    QStringList lines;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QString shown;
        QDebug(&shown) << it.value();
        lines.append(it.key() + QLatin1Char('=') + shown);
    }
    return lines.join(QLatin1Char('\n'));
}

void compareWithToolkit(const QByteArray &text)
{
    const Reading expected = readByToolkit(text);
    QMap<QString, QVariant> values;
    const bool ok = IniText::parse(text, &values);
    QCOMPARE(!ok, expected.formatError);
    QCOMPARE(values.keys(), expected.values.keys());
    for (auto it = expected.values.cbegin(); it != expected.values.cend(); ++it) {
        const QVariant &mine = values.value(it.key());
        QVERIFY2(mine.metaType() == it.value().metaType() && mine == it.value(),
                 qPrintable(QStringLiteral("%1\nread: %2\ntoolkit: %3").arg(it.key(), describe({{it.key(), mine}}), describe({{it.key(), it.value()}}))));
    }
}

} // namespace

void TestIniText::writtenValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    const auto row = [](const char *name, const QString &key, const QVariant &value) { QTest::newRow(name) << key << value; };
    row("bool", QStringLiteral("usageAnalytics"), true);
    row("number", QStringLiteral("scheduleInterval"), 42);
    row("plain text", QStringLiteral("appLanguage"), QStringLiteral("en"));
    row("empty text", QStringLiteral("returnPage"), QString());
    row("spaces around", QStringLiteral("k"), QStringLiteral("  padded  "));
    row("quotes, commas, semicolons", QStringLiteral("k"), QStringLiteral(R"(say "hi", then; go)"));
    row("backslashes and controls", QStringLiteral("k"), QStringLiteral("C:\\Games\\x\ttab\nnew line\r\x01"));
    row("not Latin", QStringLiteral("k"), QStringLiteral("Zażółć gęślą jaźń – 游戏 🎮"));
    row("leading at", QStringLiteral("k"), QStringLiteral("@home"));
    row("looks like a form", QStringLiteral("k"), QStringLiteral("@Invalid()"));
    row("key needing escapes", QStringLiteral("Wąski klucz/with space;and=equals"), QStringLiteral("v"));
    row("grouped key", QStringLiteral("tweakGuard/lastCheckMs"), QStringLiteral("123"));
    row("array member", QStringLiteral("gameProfiles/1/name"), QStringLiteral("Portal 2"));
    row("section named General", QStringLiteral("General/x"), QStringLiteral("y"));
    row("list", QStringLiteral("optimizationSelections"), QStringList{QStringLiteral("__initialized__"), QStringLiteral("a, b"), QStringLiteral("c")});
    row("empty list", QStringLiteral("cleaningSelections"), QStringList());
    row("one-item list", QStringLiteral("k"), QStringList{QStringLiteral("only")});
    row("list with an at item", QStringLiteral("k"), QStringList{QStringLiteral("@x"), QStringLiteral("y")});
    row("list of values", QStringLiteral("k"), QVariantList{1, QStringLiteral("two"), QByteArray("\x00\x01", 2)});
    row("bytes", QStringLiteral("k"), QByteArray("\x00\xff\"\\,;=\n", 9));
    row("map", QStringLiteral("k"), QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("c")}});
    row("time", QStringLiteral("k"), QDateTime(QDate(2025, 3, 4), QTime(13, 14, 15), Qt::UTC));
    row("rect", QStringLiteral("k"), QRect(1, 2, 3, 4));
    row("size", QStringLiteral("k"), QSize(5, 6));
    row("point", QStringLiteral("k"), QPoint(-7, 8));
}

void TestIniText::writtenValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    // Beside a few other keys, as the program's file holds them.
    const QByteArray text = writtenByToolkit({{key, value}, {QStringLiteral("autostart"), false}, {QStringLiteral("zeta/omega"), 1}});
    QVERIFY(!text.isEmpty());
    compareWithToolkit(text);
}

void TestIniText::handWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("spaces around equals") << QByteArray("[General]\nvendorBaseUrl = https://vendor.example \nappLanguage=pl\n");
    QTest::newRow("comments") << QByteArray("; a note\n[General]\n; another\nuiAnimations=false ; switched off\n");
    QTest::newRow("windows line ends") << QByteArray("[General]\r\na=1\r\nb=two words\r\n");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[General]\na=1\n");
    // White space right after the mark is not at the start of a line, where it would be skipped.
    QTest::newRow("space after the byte order mark") << QByteArray("\xEF\xBB\xBF anz=am\n anz=2\n");
    QTest::newRow("other white space after the byte order mark") << QByteArray("\xEF\xBB\xBF\t\v\f k = v\n");
    QTest::newRow("section after the byte order mark and a space") << QByteArray("\xEF\xBB\xBF \t[s]\na=1\n");
    QTest::newRow("byte order mark alone on its line") << QByteArray("\xEF\xBB\xBF \n\ta=1\n");
    QTest::newRow("comment after the byte order mark and a space") << QByteArray("\xEF\xBB\xBF ;x=1\nb=2\n");
    QTest::newRow("names cut mid-character") << QByteArray("[caf\xc3]\nk\xc3=1\n");
    QTest::newRow("quoted value") << QByteArray("[General]\na=\"  spaced ; kept , whole \"\nb=\"x\"y, \"z\"\n");
    QTest::newRow("escapes") << QByteArray("[General]\na=\\x41\\101\\n\\q\\\nb=c\n");
    QTest::newRow("line carried on") << QByteArray("[General]\na=first \\\n  second\nb=3\n");
    QTest::newRow("line without equals") << QByteArray("[General]\na=1\njust words\nb=2\n");
    QTest::newRow("section without bracket") << QByteArray("[General\na=1\n");
    QTest::newRow("section twice") << QByteArray("[g]\na=1\n[h]\nx=1\n[g]\nb=2\na=3\n");
    QTest::newRow("key before any section") << QByteArray("a=1\n[g]\nb=2\n");
    QTest::newRow("general in another case") << QByteArray("[GENERAL]\na=1\n[%General]\nb=2\n");
    QTest::newRow("escaped key") << QByteArray("[General]\nw%U0105ski%20klucz=1\nbad%zz=2\nslash\\key=3\n");
    QTest::newRow("forms by hand") << QByteArray("[General]\na=@ByteArray(xyz)\nb=@String(text)\nc=@@at\nd=@Rect(1 2)\ne=@Point(3 4)\nf=@Invalid()\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only blanks") << QByteArray(" \n\t\n\r\n");
    QTest::newRow("cut mid-value") << QByteArray("[General]\na=\"unfinished\nb=2");
    QTest::newRow("not UTF-8") << QByteArray("[General]\na=caf\xe9\n\xff\xfe=1\n");
}

void TestIniText::handWritten()
{
    QFETCH(QByteArray, text);
    compareWithToolkit(text);
}

QTEST_GUILESS_MAIN(TestIniText)

#include "tst_initext.moc"
