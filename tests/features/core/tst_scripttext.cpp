#include "features/booster/GameScan.h"
#include "features/core/ScriptText.h"
#include "features/restore/RestorePointList.h"
#include "features/systools/DiskHealth.h"
#include "features/systools/RepairActions.h"
#include "features/systools/SystemInfoRows.h"
#include "features/systools/SystemRepair.h"
#include "features/windowstools/ToolScript.h"
#include "platform/ScriptFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// What the program keeps of a script's answer: every reader of the program's scripts cuts each
// text it takes to its cap (paths to the longest Windows path), whatever the script printed; a
// JSON answer longer than the program reads is not parsed at all; and a line answer's fields are
// read back from the scripts' escaping exactly.
class TestScriptText : public QObject
{
    Q_OBJECT

private slots:
    void readersCutEveryText_data();
    void readersCutEveryText();
    void jsonAnswerBeyondTheLimit();
    void lineFields_data();
    void lineFields();
    void escapedFieldsReadBackExactly();
};

namespace {

// Long enough to stall a page, short enough that several of them fit in one answer the program
// reads.
const QString kHuge = QString(150000, QLatin1Char('x'));
const QString kHugePath = QStringLiteral("C:\\") + QString(40000, QLatin1Char('p'));
const QStringList kPathKeys = {QStringLiteral("exePath"), QStringLiteral("installPath"), QStringLiteral("nvidiaAppPath")};

QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QVariant toolRun(const QString &action, const QJsonObject &answer)
{
    ScriptRun run;
    run.action = action;
    run.output = "progress\r\n" + json(answer) + "\r\n";
    const ScriptOutcome outcome = interpretScriptRun(run, {});
    return QVariantMap{{QStringLiteral("code"), outcome.code}, {QStringLiteral("detail"), outcome.detail},
                       {QStringLiteral("items"), outcome.items}, {QStringLiteral("inventory"), outcome.inventory}};
}

QVariant read(const QString &reader)
{
    if (reader == QLatin1String("windowsToolsScan")) {
        return toolRun(QStringLiteral("scan"),
                       {{QStringLiteral("ok"), true},
                        {QStringLiteral("code"), QStringLiteral("scan.done")},
                        {QStringLiteral("detail"), kHuge},
                        {QStringLiteral("gpus"), QJsonArray{QJsonObject{{QStringLiteral("name"), kHuge}, {QStringLiteral("driver"), kHuge}}}},
                        {QStringLiteral("adapters"), QJsonArray{QJsonObject{{QStringLiteral("name"), kHuge}, {QStringLiteral("link"), QStringLiteral("1 Gbps")}}}},
                        {QStringLiteral("nvidiaAppPath"), kHugePath},
                        {kHuge.left(1000), QStringLiteral("a key of its own")}});
    }
    if (reader == QLatin1String("windowsToolsUndo")) {
        return toolRun(QStringLiteral("undoAll"),
                       {{QStringLiteral("ok"), false},
                        {QStringLiteral("code"), kHuge},
                        {QStringLiteral("results"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("extensions")},
                                                                           {QStringLiteral("code"), QStringLiteral("undo.conflict")},
                                                                           {QStringLiteral("detail"), kHuge}}}},
                        {QStringLiteral("state"), QJsonObject{{QStringLiteral("note"), kHuge}}}});
    }
    if (reader == QLatin1String("windowsToolsDriverCheck")) {
        return toolRun(QStringLiteral("driverCheck"), {{QStringLiteral("ok"), true},
                                                       {QStringLiteral("code"), QStringLiteral("driver.wuOffers")},
                                                       {QStringLiteral("updates"), QJsonArray{kHuge, kHuge}}});
    }
    if (reader == QLatin1String("gameScan")) {
        const QJsonArray games{QJsonObject{{QStringLiteral("name"), kHuge},
                                           {QStringLiteral("platform"), kHuge},
                                           {QStringLiteral("coverColor"), kHuge},
                                           {QStringLiteral("exe"), QStringLiteral("game.exe")},
                                           {QStringLiteral("exePath"), kHugePath},
                                           {QStringLiteral("installPath"), kHugePath}}};
        return parseGameScanOutput(QString::fromUtf8(json(games)), [](const QString &) { return false; }).value_or(QVariantList());
    }
    if (reader == QLatin1String("restorePoints")) {
        const QJsonArray points{QJsonObject{{QStringLiteral("SequenceNumber"), 7},
                                            {QStringLiteral("Description"), kHuge},
                                            {QStringLiteral("CreationTime"), kHuge}}};
        QTemporaryDir soft;
        return buildRestorePointList(QString::fromUtf8(json(points)), soft.path());
    }
    if (reader == QLatin1String("diskHealth")) {
        const QString disk = QStringList(13, kHuge).join(QLatin1Char('|'));
        const DiskHealthResult result = parseDiskHealthOutput(disk + QStringLiteral("\r\nDRIVELETTER:") + kHuge + QLatin1Char('|') + kHuge
                                                                  + QLatin1Char('|') + kHuge + QLatin1Char('|') + kHuge,
                                                              false);
        return QVariantList{result.disks, result.drives};
    }
    if (reader == QLatin1String("systemInfo")) {
        QStringList lines;
        for (const QString &tag : {QStringLiteral("OS"), QStringLiteral("RAM"), QStringLiteral("DISK"), kHuge})
            lines << tag + QLatin1Char('|') + QStringList(5, kHuge).join(QLatin1Char('|'));
        return parseSystemInfoOutput(lines.join(QLatin1Char('\n')));
    }
    if (reader == QLatin1String("systemRepair")) {
        return QVariantList{parseSystemRepairOutput(QStringLiteral("START|") + kHuge + QStringLiteral("\nRESULT|") + kHuge + QLatin1Char('|')
                                                        + kHuge + QLatin1Char('|') + kHuge,
                                                    QString()),
                            parseSystemRepairOutput(QString(), kHuge), repairActionRow(QStringLiteral("network"), kHuge, QString())};
    }
    return {};
}

// The longest text of the tree outside the path keys, and the longest path.
void longest(const QVariant &value, const QString &key, qsizetype *text, qsizetype *path)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        if (kPathKeys.contains(key))
            *path = qMax(*path, value.toString().size());
        else
            *text = qMax(*text, value.toString().size());
        break;
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList())
            longest(item, key, text, path);
        break;
    case QMetaType::QStringList:
        for (const QString &item : value.toStringList())
            *text = qMax(*text, item.size());
        break;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            *text = qMax(*text, it.key().size());
            longest(it.value(), it.key(), text, path);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

void TestScriptText::readersCutEveryText_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<qsizetype>("textCap"); // the longest text the reader keeps of the huge ones
    QTest::addColumn<qsizetype>("pathCap"); // the longest path, 0 where it takes none

    QTest::newRow("Windows tools: a scan") << "windowsToolsScan" << kScriptTextLimit << kScriptPathLimit;
    QTest::newRow("Windows tools: an undo") << "windowsToolsUndo" << kScriptTextLimit << qsizetype(0);
    QTest::newRow("Windows tools: a driver check") << "windowsToolsDriverCheck" << kScriptTextLimit << qsizetype(0);
    QTest::newRow("game scan") << "gameScan" << kScriptTextLimit << kScriptPathLimit;
    QTest::newRow("restore points") << "restorePoints" << kScriptTextLimit << qsizetype(0);
    QTest::newRow("disk health") << "diskHealth" << kScriptTextLimit << qsizetype(0);
    QTest::newRow("system information") << "systemInfo" << kScriptTextLimit << qsizetype(0);
    // The repair's messages are kept shorter still.
    QTest::newRow("system repair and its actions") << "systemRepair" << kScriptTextLimit << qsizetype(0);
}

void TestScriptText::readersCutEveryText()
{
    QFETCH(QString, reader);
    QFETCH(qsizetype, textCap);
    QFETCH(qsizetype, pathCap);
    const QVariant kept = read(reader);
    qsizetype text = 0;
    qsizetype path = 0;
    longest(kept, QString(), &text, &path);
    // Cut, not dropped: the longest text is as long as its cap allows.
    QCOMPARE(text, textCap);
    QCOMPARE(path, pathCap);
}

void TestScriptText::jsonAnswerBeyondTheLimit()
{
    // Three machine names of 1.35 MB each: the answer is not parsed, and no text of it is kept.
    const QString name(1350000, QLatin1Char('n'));
    const QJsonObject answer{{QStringLiteral("ok"), true},
                             {QStringLiteral("code"), QStringLiteral("scan.done")},
                             {QStringLiteral("gpus"), QJsonArray{QJsonObject{{QStringLiteral("name"), name}}}},
                             {QStringLiteral("adapters"), QJsonArray{QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("link"), name}}}}};
    QVERIFY(parseScriptJson(json(answer)).isUndefined());
    QVERIFY(!parseGameScanOutput(QString::fromUtf8(json(QJsonArray{answer})), [](const QString &) { return false; }));
    // Up to the limit it is read, one byte more and it is not.
    QByteArray within = json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("code"), QStringLiteral("scan.done")}});
    within.insert(1, QByteArray(kScriptOutputLimit - within.size(), ' '));
    QCOMPARE(within.size(), kScriptOutputLimit);
    QVERIFY(parseScriptJson(within).isObject());
    QVERIFY(parseScriptJson(within.insert(1, ' ')).isUndefined());
}

void TestScriptText::lineFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain fields, trimmed") << " Samsung SSD | 932 |" << QStringList{"Samsung SSD", "932", ""};
    QTest::newRow("a bar and a line break in a name") << "Backup %7C Archive|Line%0AOne" << QStringList{"Backup | Archive", "Line\nOne"};
    QTest::newRow("a per cent sign") << "100%25 fast|x" << QStringList{"100% fast", "x"};
    QTest::newRow("lower-case digits") << "a%7cb" << QStringList{"a|b"};
    QTest::newRow("a sign without two digits stays") << "50%|%G0|%4" << QStringList{"50%", "%G0", "%4"};
    QTest::newRow("an escaped line end is trimmed as one") << "Disk%0D%0A" << QStringList{"Disk"};
}

void TestScriptText::lineFields()
{
    QFETCH(QString, line);
    QTEST(scriptLineFields(line), "fields");
}

void TestScriptText::escapedFieldsReadBackExactly()
{
    for (const QString &name : {QStringLiteral("Data | Backup"), QStringLiteral("Line\r\nTwo"), QStringLiteral("100% %7C"),
                                QStringLiteral("tab\there\x7f"), QStringLiteral("żółw|\U0001F3AE")}) {
        const QString line = QStringLiteral("NAME|") + platform::ScriptFields::escape(name) + QStringLiteral("|end");
        QCOMPARE(scriptLineFields(line), (QStringList{QStringLiteral("NAME"), name, QStringLiteral("end")}));
    }
    // A name without those characters is written as it is.
    QCOMPARE(platform::ScriptFields::escape(QStringLiteral("Samsung SSD 980 PRO (1TB)")), QStringLiteral("Samsung SSD 980 PRO (1TB)"));
}

QTEST_GUILESS_MAIN(TestScriptText)
#include "tst_scripttext.moc"
