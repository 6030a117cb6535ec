// The script's contract as the service reads it: the whitelist, the bootstrap, how an answer is
// found among the process's output and what it leaves as status and inventory, the status
// sentences, the token reader, and the shipped script's lines the tweak guard reads.

#include "features/windowstools/WindowsToolsTargets.h"
#include "features/core/ProcessRunner.h"
#include "features/windowstools/ToolScript.h"
#include "features/windowstools/ToolStatusText.h"
#include "features/windowstools/WindowsToolsFiles.h"

#include <QTest>

class TestToolScript : public QObject
{
    Q_OBJECT

private slots:
    void whitelist();
    void bootstrapTravelsEncoded();
    void answers_data();
    void answers();
    void scanKeepsTheDriverCheck();
    void longTextsAreCut();
    void noAnswerShowsTheOutputTail_data();
    void noAnswerShowsTheOutputTail();
    void statusTexts_data();
    void statusTexts();
    void tokenValues_data();
    void tokenValues();
    void shippedScriptYieldsItsTargets();
};

void TestToolScript::whitelist()
{
    QCOMPARE(toolActions().size(), 22);
    QVERIFY(isToolAction(QStringLiteral("taskbarLeft")));
    QVERIFY(!isToolAction(QStringLiteral("TaskbarLeft")));
    QVERIFY(!isToolAction(QStringLiteral("test")));
    QVERIFY(!isToolAction(QString()));
    QVERIFY(isReadOnlyToolAction(QStringLiteral("scan")) && isReadOnlyToolAction(QStringLiteral("driverCheck")));
    QVERIFY(!isReadOnlyToolAction(QStringLiteral("components")));
}

void TestToolScript::bootstrapTravelsEncoded()
{
    const QString bootstrap = toolScriptBootstrap(QStringLiteral("gamebarHooksUndo"));
    QVERIFY(bootstrap.contains(QLatin1String("$Action='gamebarHooksUndo'")));
    const QString encoded = encodePowerShellCommand(bootstrap);
    // UTF-16 little endian, then Base64: the command line stays short whatever the script holds.
    const QByteArray utf16 = QByteArray::fromBase64(encoded.toLatin1());
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2), bootstrap);
    for (const QString &action : toolActions()) {
        const qsizetype length = encodePowerShellCommand(toolScriptBootstrap(action)).size();
        QVERIFY2(length >= 500 && length <= 600, qPrintable(action));
    }
    bool ok = false;
    const QByteArray script = toolScriptBytes(&ok);
    QVERIFY(ok);
    QVERIFY(!script.startsWith("\xEF\xBB\xBF"));
    QVERIFY(script.size() > 20000);
}

void TestToolScript::answers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("items");

    QTest::newRow("changed") << "taskbarLeft" << QByteArray("{\"ok\":true,\"code\":\"taskbarLeft.done\",\"changed\":true,\"detail\":\"\"}\r\n")
                             << "taskbarLeft.done" << "ok" << "" << 0;
    QTest::newRow("nothing changed is info") << "extensions" << QByteArray("{\"ok\":true,\"code\":\"alreadySet\",\"changed\":false}\n")
                                             << "alreadySet" << "info" << "" << 0;
    QTest::newRow("changed absent counts as changed") << "scan" << QByteArray("{\"ok\":true,\"code\":\"scan.done\"}") << "scan.done"
                                                      << "ok" << "" << 0;
    QTest::newRow("failure") << "components" << QByteArray("{\"ok\":false,\"code\":\"needsAdmin\",\"detail\":\"\"}") << "needsAdmin"
                             << "error" << "" << 0;
    QTest::newRow("ok absent is a failure") << "extensions" << QByteArray("{\"code\":\"extensions.done\"}") << "extensions.done" << "error"
                                            << "" << 0;
    QTest::newRow("progress noise and a blank line after") << "extensions"
                                                           << QByteArray("Preparing modules for first use.\r\nWARNING: slow\r\n"
                                                                         "{\"ok\":true,\"code\":\"extensions.done\"}\r\n\r\n")
                                                           << "extensions.done" << "ok" << "" << 0;
    QTest::newRow("serialised progress before the answer")
        << "scan" << QByteArray("#< CLIXML\r\n<Objs Version=\"1.1.0.1\"><Obj S=\"progress\"/></Objs>\r\n{\"ok\":true,\"code\":\"scan.done\"}\r\n")
        << "scan.done" << "ok" << "" << 0;
    QTest::newRow("two answers: the last") << "extensions"
                                           << QByteArray("{\"ok\":true,\"code\":\"first\"}\n{\"ok\":false,\"code\":\"error\",\"detail\":\"x\"}\n")
                                           << "error" << "error" << "x" << 0;
    QTest::newRow("a malformed last answer is no answer")
        << "extensions" << QByteArray("{\"ok\":true,\"code\":\"extensions.done\"}\n{\"ok\":true,\"code\":\"exten") << "failed" << "error"
        << "{\"ok\":true,\"code\":\"extensions.done\"}\n{\"ok\":true,\"code\":\"exten" << 0;
    QTest::newRow("text after the answer") << "extensions" << QByteArray("{\"ok\":true,\"code\":\"extensions.done\"}\nBye\n")
                                           << "extensions.done" << "ok" << "" << 0;
    QTest::newRow("answer without a code") << "extensions" << QByteArray("{\"ok\":true}\n") << "failed" << "error" << "{\"ok\":true}" << 0;
    QTest::newRow("undo rows") << "undoAll"
                               << QByteArray("{\"ok\":false,\"code\":\"undo.partial\",\"changed\":true,\"results\":[{\"id\":\"a\",\"code\":"
                                             "\"undo.done\"},{\"id\":\"b\",\"code\":\"undo.conflict\",\"detail\":\"b\"}]}")
                               << "undo.partial" << "error" << "" << 2;
}

void TestToolScript::answers()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, output);
    ScriptRun run;
    run.action = action;
    run.output = output;
    const QVariantMap before{{QStringLiteral("gpus"), QVariantList{QStringLiteral("old")}}};
    const ScriptOutcome outcome = interpretScriptRun(run, before);
    QTEST(outcome.code, "code");
    QTEST(outcome.kind, "kind");
    QTEST(outcome.detail, "detail");
    QTEST(int(outcome.items.size()), "items");
    // Only a scan's answer replaces the inventory.
    if (action != QLatin1String("scan"))
        QCOMPARE(outcome.inventory.value(QStringLiteral("gpus")), before.value(QStringLiteral("gpus")));
}

void TestToolScript::scanKeepsTheDriverCheck()
{
    const QVariantMap before{{QStringLiteral("driverCheck"), QStringLiteral("driver.wuOffers")},
                             {QStringLiteral("driverUpdates"), QVariantList{QStringLiteral("NVIDIA - Display")}},
                             {QStringLiteral("disks"), QVariantList{QStringLiteral("old")}}};
    ScriptRun run;
    run.action = QStringLiteral("scan");
    run.output = "{\"ok\":true,\"code\":\"scan.done\",\"detail\":\"\",\"gpus\":[],\"adapters\":[],\"disks\":[{\"drive\":\"C:\",\"freeGB\":115.0}],"
                 "\"state\":{\"build\":22631}}";
    const ScriptOutcome scanned = interpretScriptRun(run, before);
    QCOMPARE(scanned.inventory.value(QStringLiteral("driverCheck")).toString(), QStringLiteral("driver.wuOffers"));
    QCOMPARE(scanned.inventory.value(QStringLiteral("driverUpdates")).toList().size(), 1);
    QCOMPARE(scanned.inventory.value(QStringLiteral("disks")).toList().first().toMap().value(QStringLiteral("freeGB")).toDouble(), 115.0);
    QCOMPARE(scanned.inventory.value(QStringLiteral("state")).toMap().value(QStringLiteral("build")).toInt(), 22631);
    for (const char *key : {"ok", "code", "changed", "detail"})
        QVERIFY(!scanned.inventory.contains(QLatin1String(key)));

    run.action = QStringLiteral("driverCheck");
    run.output = "{\"ok\":false,\"code\":\"driver.noNvidia\",\"detail\":\"\"}";
    const ScriptOutcome checked = interpretScriptRun(run, scanned.inventory);
    QCOMPARE(checked.inventory.value(QStringLiteral("driverCheck")).toString(), QStringLiteral("driver.noNvidia"));
    QVERIFY(checked.inventory.value(QStringLiteral("driverUpdates")).toList().isEmpty());
    QCOMPARE(checked.inventory.value(QStringLiteral("disks")), scanned.inventory.value(QStringLiteral("disks")));
}

// A script's detail is an exception message of any length; the status keeps what a page can show.
void TestToolScript::longTextsAreCut()
{
    ScriptRun run;
    run.action = QStringLiteral("undoAll");
    const QByteArray huge(300000, 'x');
    run.output = "{\"ok\":false,\"code\":\"undo.partial\",\"detail\":\"" + huge + "\",\"results\":[{\"id\":\"a\",\"code\":"
                 "\"error\",\"detail\":\"" + huge + "\"},{\"id\":\"b\",\"code\":\"undo.done\"}]}";
    const ScriptOutcome outcome = interpretScriptRun(run, {});
    QCOMPARE(outcome.code, QStringLiteral("undo.partial"));
    QCOMPARE(outcome.detail, QString(600, QLatin1Char('x')));
    QCOMPARE(outcome.items.size(), 2);
    QCOMPARE(outcome.items[0].toMap().value(QStringLiteral("detail")).toString(), QString(600, QLatin1Char('x')));
    QCOMPARE(outcome.items[1].toMap().value(QStringLiteral("code")).toString(), QStringLiteral("undo.done"));

    // A character outside the basic plane is never cut in two.
    run.output = "{\"ok\":false,\"code\":\"error\",\"detail\":\"" + QByteArray(599, 'y') + "\xF0\x9F\x98\x80z\"}";
    QCOMPARE(interpretScriptRun(run, {}).detail, QString(599, QLatin1Char('y')));
    run.output = "{\"ok\":false,\"code\":\"error\",\"detail\":\"" + QByteArray(598, 'y') + "\xF0\x9F\x98\x80z\"}";
    QCOMPARE(interpretScriptRun(run, {}).detail, QString(598, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
}

void TestToolScript::noAnswerShowsTheOutputTail_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errorOutput");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("detail");

    const QByteArray longError = QByteArray(9400, 'e') + QByteArray(600, 'x');
    QTest::newRow("standard error, its last 600 bytes") << QByteArray("out") << longError << false << "failed" << QString(600, QLatin1Char('x'));
    QTest::newRow("serialised progress on standard error") << QByteArray("  the output  ") << QByteArray("#< CLIXML\r\n<Objs/>") << false
                                                           << "failed" << "the output";
    QTest::newRow("blank standard error") << QByteArray("partial") << QByteArray(" \r\n") << true << "timeout" << "partial";
    // A character cut in two by the tail is left out.
    QTest::newRow("cut character") << QByteArray() << (QByteArray("\xC5\x82") + QByteArray(599, 'y')) << false << "failed"
                                   << QString(599, QLatin1Char('y'));
}

void TestToolScript::noAnswerShowsTheOutputTail()
{
    ScriptRun run;
    run.action = QStringLiteral("driverCheck");
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errorOutput);
    QFETCH(bool, timedOut);
    run.output = output;
    run.errorOutput = errorOutput;
    run.timedOut = timedOut;
    const ScriptOutcome outcome = interpretScriptRun(run, {});
    QTEST(outcome.code, "code");
    QTEST(outcome.detail, "detail");
    QCOMPARE(outcome.kind, QStringLiteral("error"));

    run.startFailed = true;
    run.startError = QStringLiteral("No such file");
    const ScriptOutcome failed = interpretScriptRun(run, {});
    QCOMPARE(failed.code, QStringLiteral("startFailed"));
    QCOMPARE(failed.detail, QStringLiteral("No such file"));
}

void TestToolScript::statusTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing yet") << "" << "" << "" << "" << "en" << "";
    QTest::newRow("components running") << "running" << "progress" << "components" << "" << "en"
                                        << "Windows is removing superseded components. This can take 15 minutes or more. Do not turn off the PC.";
    QTest::newRow("other running") << "running" << "progress" << "scan" << "" << "en" << QString::fromUtf8("Checking or running the task\u2026");
    QTest::newRow("components done") << "components.done" << "ok" << "components" << "" << "pl"
                                     << QString::fromUtf8("Windows zakończył czyszczenie zastąpionych składników. Nie użyto ResetBase.");
    QTest::newRow("script success") << "taskbarLeft.done" << "ok" << "taskbarLeft" << "" << "en" << "Done.";
    QTest::newRow("already set") << "alreadySet" << "info" << "extensions" << "" << "pl" << "Gotowe.";
    QTest::newRow("conflict with its id") << "undo.conflict" << "error" << "taskbarLeftUndo" << "taskbarLeft" << "en"
                                          << "The task did not finish.\ntaskbarLeft";
    QTest::newRow("timeout without tail") << "timeout" << "error" << "scan" << "" << "en" << "Timed out. Try again later.";
    QTest::newRow("timeout with tail") << "timeout" << "error" << "scan" << "last words" << "en"
                                       << "Timed out. Try again later.\nlast words";
    QTest::newRow("display trial runs") << "display.confirm" << "progress" << "display" << "144" << "en"
                                        << QString::fromUtf8("Checking or running the task\u2026");
    QTest::newRow("upper-case EN is Polish") << "busy" << "error" << "scan" << "" << "EN" << QString::fromUtf8("Poczekaj na zakończenie bieżącego zadania.");
    QTest::newRow("empty language is Polish") << "otherWork" << "error" << "classicMenu" << "" << ""
                                              << QString::fromUtf8("Najpierw zakończ grę lub inne trwające zadanie Pacefire.");
}

void TestToolScript::statusTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, detail);
    QFETCH(QString, language);
    QTEST(toolStatusText(code, kind, action, detail, language), "text");
}

void TestToolScript::tokenValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "SwapEffectUpgradeEnable=1;VRROptimizeEnable=0;" << "VRROptimizeEnable" << "0";
    QTest::newRow("case and blanks") << " swapeffectupgradeenable = 0 ;" << "SwapEffectUpgradeEnable" << "0";
    QTest::newRow("bare and leading equals skipped") << "SwapEffectUpgradeEnable;=1;SwapEffectUpgradeEnable=1;" << "SwapEffectUpgradeEnable"
                                                     << "1";
    QTest::newRow("first match wins") << "A=1;a=2;" << "A" << "1";
    QTest::newRow("missing") << "A=1;" << "B" << "";
}

void TestToolScript::tokenValues()
{
    QFETCH(QString, text);
    QFETCH(QString, token);
    QTEST(tokenValue(text, token), "value");
}

void TestToolScript::shippedScriptYieldsItsTargets()
{
    // The tweak guard learns from the shipped script which values the Windows tools change.
    const QList<RegistryTarget> &targets = windowsToolsRegistryTargets();
    QCOMPARE(targets.size(), 12);
    const auto has = [&](const char *path, const char *name) {
        return std::any_of(targets.cbegin(), targets.cend(), [&](const RegistryTarget &t) {
            return t.path == QLatin1String(path) && t.name == QLatin1String(name);
        });
    };
    QVERIFY(has("hkcu\\software\\microsoft\\windows\\currentversion\\explorer\\advanced", "TaskbarAl"));
    QVERIFY(has("hkcu\\software\\microsoft\\windows\\currentversion\\explorer\\startupapproved\\run", "OneDrive"));
    QVERIFY(has("hkcu\\software\\classes\\clsid\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\inprocserver32", ""));
    QVERIFY(has("hkcu\\software\\microsoft\\directx\\usergpupreferences", "DirectXUserGlobalSettings"));
    QVERIFY(has("hkcu\\system\\gameconfigstore", "GameDVR_Enabled"));
}

QTEST_GUILESS_MAIN(TestToolScript)
#include "tst_toolscript.moc"
