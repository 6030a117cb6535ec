#include "features/leftovers/VdfText.h"
#include "tests/support/LeftoverFuzzEntries.h"
#include "tests/support/SteamFixture.h"

#include <QRandomGenerator>
#include <QTest>

// Steam's text KeyValues: what is read, what fails the whole text, and that hostile input is
// refused without exhausting the stack.
class TestVdfText : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void duplicateKeysAndLookup();
    void nesting();
    void fuzzEntryOverMutatedFixtures();
};

namespace {

// The tree as one line: key=value pairs, blocks in braces.
QString flat(const QList<VdfNode> &nodes)
{
    QStringList parts;
    for (const VdfNode &node : nodes)
        parts.append(node.isObject ? node.key + QLatin1Char('{') + flat(node.children) + QLatin1Char('}')
                                   : node.key + QLatin1Char('=') + node.value);
    return parts.join(QLatin1Char(','));
}

QString nested(int depth)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("\"k\" { ");
    text += QStringLiteral("\"a\" \"1\" ");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("} ");
    return text;
}

} // namespace

void TestVdfText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("tree");

    QTest::newRow("pair") << "\"a\" \"1\"" << true << "a=1";
    QTest::newRow("block") << "\"s\" { \"a\" \"1\" \"b\" { } }" << true << "s{a=1,b{}}";
    QTest::newRow("several top-level pairs") << "\"a\" \"1\"\n\"b\" { \"c\" \"2\" }\n\"d\" \"3\"" << true
                                             << "a=1,b{c=2},d=3";
    QTest::newRow("conditions ignored") << "\"a\" [$WIN32] \"1\" [$OSX]\n\"b\" \"2\"" << true << "a=1,b=2";
    QTest::newRow("condition before a key") << "[$X] [$Y] \"a\" \"1\"" << true << "a=1";
    QTest::newRow("two conditions before a value") << "\"a\" [$X] [$Y] \"1\"" << false << "";
    QTest::newRow("doubled backslashes") << "\"path\" \"C:\\\\Games\\\\Lib\"" << true << "path=C:\\Games\\Lib";
    QTest::newRow("other escapes kept") << "\"a\" \"x\\xy\"" << true << "a=x\\xy";
    QTest::newRow("quote, newline, tab escapes") << "\"a\" \"q\\\"n\\nt\\t\"" << true << "a=q\"n\nt\t";
    QTest::newRow("bare words") << "key value" << true << "key=value";
    QTest::newRow("bare word with slashes") << "k v//x" << true << "k=v//x";
    QTest::newRow("comment line") << "// a comment\n\"a\" \"1\"" << true << "a=1";
    QTest::newRow("single slash is a word") << "/ x" << true << "/=x";
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "\"a\" \"1\"" << true << "a=1";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("white space and comments") << " \t\n// c\n  // d" << true << "";
    QTest::newRow("non-breaking space separates") << QString("a") + QChar(0xA0) + "b" << true << "a=b";
    QTest::newRow("unterminated string") << "\"a\" \"1" << false << "";
    QTest::newRow("backslash at the end") << "\"a\" \"1\\" << false << "";
    QTest::newRow("bracket without end") << "\"a\" [$X \"1\"" << false << "";
    QTest::newRow("brace where a key is due") << "{ \"a\" \"1\" }" << false << "";
    QTest::newRow("key at the end") << "\"a\" \"1\" \"b\"" << false << "";
    QTest::newRow("key before a closing brace") << "\"s\" { \"a\" }" << false << "";
    QTest::newRow("unmatched closing brace") << "\"a\" \"1\" }" << false << "";
    QTest::newRow("block open at the end") << "\"s\" { \"a\" \"1\"" << false << "";
}

void TestVdfText::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, tree);

    VdfNode root;
    QCOMPARE(parseVdfText(text, root), ok);
    QVERIFY(root.isObject);
    if (ok)
        QCOMPARE(flat(root.children), tree);
}

void TestVdfText::duplicateKeysAndLookup()
{
    VdfNode root;
    QVERIFY(parseVdfText(QStringLiteral("\"a\" \"1\" \"A\" \"2\" \"blk\" \"x\" \"BLK\" { \"y\" \"z\" }"), root));
    QCOMPARE(root.children.size(), 4);
    const VdfNode *a = findVdfChild(root, QStringLiteral("a"), false);
    QVERIFY(a);
    QCOMPARE(a->value, QStringLiteral("1"));
    // The first "blk" is a string pair: asking for a block finds nothing, not the later block.
    QVERIFY(!findVdfChild(root, QStringLiteral("blk"), true));
    QVERIFY(findVdfChild(root, QStringLiteral("Blk"), false));
    QVERIFY(!findVdfChild(root, QStringLiteral("none"), false));
}

void TestVdfText::nesting()
{
    VdfNode root;
    QVERIFY(parseVdfText(nested(64), root));
    QVERIFY(!parseVdfText(nested(65), root));
    // Far deeper than the limit: refused at the limit, not by running out of stack.
    QVERIFY(!parseVdfText(nested(200000), root));
}

void TestVdfText::fuzzEntryOverMutatedFixtures()
{
    const QList<QByteArray> seeds{
        SteamFixture::libraryFolders({{"C:\\Steam", {440, 570}, true}, {"D:\\Lib", {}, true}}),
        SteamFixture::libraryFolders({{"C:\\Steam", {}, false}, {"E:\\Games", {}, false}}, true),
        SteamFixture::appManifest(440, "Team Fortress 2"),
        nested(70).toUtf8(),
        QByteArray("\xEF\xBB\xBF\"a\" \"\xC3\x28\xFF\"", 12),
    };
    QRandomGenerator random(26);
    for (const QByteArray &seed : seeds) {
        fuzzVdfText(reinterpret_cast<const uint8_t *>(seed.constData()), size_t(seed.size()));
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = seed;
            const int edits = 1 + random.bounded(4);
            for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
                const int at = random.bounded(int(bytes.size()));
                switch (random.bounded(3)) {
                case 0:
                    bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    bytes.remove(at, 1 + random.bounded(8));
                    break;
                default:
                    bytes.insert(at, "{\"[\\}"[random.bounded(5)]);
                }
            }
            fuzzVdfText(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        }
    }
}

QTEST_GUILESS_MAIN(TestVdfText)
#include "tst_vdftext.moc"
