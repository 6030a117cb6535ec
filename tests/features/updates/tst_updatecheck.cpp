#include "features/updates/UpdateChecker.h"
#include "features/updates/UpdateManifest.h"
#include "features/updates/VendorEndpoint.h"
#include "platform/statefile/SettingsFile.h"
#include "tests/support/Patience.h"
#include "tests/support/VendorTestServer.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(UpdateCheckResult::Outcome)

// The update check against a real HTTPS service: which manifests are taken, what they say, and
// every way a reply is refused.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versions_data();
    void versions();
    void usableVersions_data();
    void usableVersions();
    void baseAddress_data();
    void baseAddress();
    void manifests_data();
    void manifests();
    void manifestFields();
    void oneCheckAtATime();
    void stalledManifest();

private:
    UpdateCheckResult check();

    VendorTestServer m_server;
    QNetworkAccessManager m_network;
    VendorTestServer::Response m_manifest;
};

void TestUpdateCheck::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_server.route("/version.json", [this](const VendorTestServer::Request &) { return m_manifest; });
    m_server.route("/elsewhere.json", [](const VendorTestServer::Request &) {
        return VendorTestServer::Response{200, R"({"version":"9.0.0"})", {}, true, -1};
    });
}

void TestUpdateCheck::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("equal") << "1.1.0" << "1.1.0" << 0;
    QTest::newRow("missing part is 0") << "1.1" << "1.1.0" << 0;
    QTest::newRow("older") << "1.0.9" << "1.1.0" << -1;
    QTest::newRow("fourth part") << "1.1.0.1" << "1.1.0" << 1;
    QTest::newRow("numbers, not text") << "1.10.0" << "1.9.0" << 1;
    QTest::newRow("suffix counts as 0") << "2.0.0-beta" << "1.1.0" << 1;
    QTest::newRow("letter before the number") << "ver2.0.0" << "1.1.0" << -1;
    QTest::newRow("beyond 32 bits counts as 0") << "99999999999.0" << "1.0" << -1;
}

void TestUpdateCheck::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(compareVersions(a, b), order);
    QCOMPARE(compareVersions(b, a), -order);
}

void TestUpdateCheck::usableVersions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << "1.2.0" << true;
    QTest::newRow("one number") << "2" << true;
    QTest::newRow("suffix") << "2.0.0-beta2" << true;
    QTest::newRow("slash") << "1.2/../../x" << false;
    QTest::newRow("backslash") << "1.2\\x" << false;
    QTest::newRow("apostrophe") << "1.2'" << false;
    QTest::newRow("blank inside") << "1.2 beta" << false;
    QTest::newRow("empty part") << "1..2" << false;
    QTest::newRow("empty suffix") << "1.2-" << false;
    QTest::newRow("letters first") << "v1.2" << false;
    QTest::newRow("too many digits") << "1234567890.1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUpdateCheck::usableVersions()
{
    QFETCH(QString, version);
    QFETCH(bool, usable);
    QCOMPARE(isUsableVersionText(version), usable);
}

void TestUpdateCheck::baseAddress_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("base");
    const QString fallback = defaultVendorBaseUrl().toString();
    QTest::newRow("not set") << "" << fallback;
    QTest::newRow("HTTPS origin with port") << "https://Updates.Example.com:8443/" << "https://updates.example.com:8443";
    QTest::newRow("plain HTTP") << "http://updates.example.com" << fallback;
    QTest::newRow("with a path") << "https://updates.example.com/api" << fallback;
    QTest::newRow("with credentials") << "https://user:pw@updates.example.com" << fallback;
    QTest::newRow("with a query") << "https://updates.example.com?x=1" << fallback;
    QTest::newRow("not an address") << "updates" << fallback;
}

void TestUpdateCheck::baseAddress()
{
    QFETCH(QString, setting);
    QFETCH(QString, base);
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("settings.ini"));
    if (!setting.isEmpty())
        settings.setValue("vendorBaseUrl", setting);
    QCOMPARE(vendorBaseUrl(settings).toString(), base);
    QVERIFY(defaultVendorBaseUrl().host().endsWith(".invalid"));
}

UpdateCheckResult TestUpdateCheck::check()
{
    UpdateChecker checker(&m_network);
    QSignalSpy finished(&checker, &UpdateChecker::finished);
    if (!checker.start(m_server.baseUrl()))
        return {};
    if (!finished.wait(kPatienceMs) && finished.isEmpty())
        return {};
    return finished.first().first().value<UpdateCheckResult>();
}

void TestUpdateCheck::manifests_data()
{
    QTest::addColumn<VendorTestServer::Response>("reply");
    QTest::addColumn<UpdateCheckResult::Outcome>("outcome");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("error"); // English updateError

    using R = VendorTestServer::Response;
    using O = UpdateCheckResult::Outcome;
    const auto json = [](const QByteArray &body) { return R{200, body, {{"Content-Type", "application/json"}}, true, -1}; };
    QTest::newRow("newer, required missing") << json(R"({"version":"1.2.0"})") << O::Valid << true << true << "";
    QTest::newRow("newer, required false") << json(R"({"version":"1.2.0","required":false})") << O::Valid << true << false << "";
    QTest::newRow("newer, required a string") << json(R"({"version":"1.2.0","required":"no"})") << O::Valid << true << true << "";
    QTest::newRow("1.10.0 is newer") << json(R"({"version":"1.10.0","required":false})") << O::Valid << true << false << "";
    QTest::newRow("same version") << json(R"({"version":"1.1","required":true})") << O::Valid << false << false << "";
    QTest::newRow("older version") << json(R"({"version":"1.0.9"})") << O::Valid << false << false << "";
    QTest::newRow("an array") << json("[]") << O::InvalidManifest << false << false << "Invalid update manifest: no error occurred";
    QTest::newRow("not JSON") << json("<html>") << O::InvalidManifest << false << false << "Invalid update manifest: illegal value";
    QTest::newRow("no version") << json(R"({"url":"https://x/y.zip"})") << O::NoVersion << false << false
                                << "The update manifest has no version";
    QTest::newRow("blank version") << json(R"({"version":"   "})") << O::NoVersion << false << false << "The update manifest has no version";
    QTest::newRow("number as version") << json(R"({"version":2})") << O::NoVersion << false << false << "The update manifest has no version";
    QTest::newRow("version that is a path") << json(R"({"version":"9.0/../../evil"})") << O::NoVersion << false << false
                                            << "The update manifest has no version";
    const QByteArray huge = "{\"version\":\"1.2.0\",\"notes_en\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
    QTest::newRow("huge body") << json(huge) << O::InvalidManifest << false << false
                               << "Invalid update manifest: the document is larger than 1048576 bytes";
    R endless = json(huge);
    endless.declareLength = false;
    QTest::newRow("huge body without a length") << endless << O::InvalidManifest << false << false
                                                << "Invalid update manifest: the document is larger than 1048576 bytes";
    QTest::newRow("server error") << R{500, "oops", {}, true, -1} << O::RequestFailed << false << false
                                  << "Update manifest request failed:";
}

void TestUpdateCheck::manifests()
{
    QFETCH(VendorTestServer::Response, reply);
    QFETCH(UpdateCheckResult::Outcome, outcome);
    QFETCH(bool, newer);
    QFETCH(bool, required);
    QFETCH(QString, error);
    m_manifest = reply;
    const UpdateCheckResult result = check();
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.newer, newer);
    QCOMPARE(result.required, required);
    const QString text = result.errorText(true);
    QVERIFY2(error.isEmpty() ? text.isEmpty() : text.startsWith(error), qPrintable(text));
    if (outcome != UpdateCheckResult::Outcome::Valid) {
        // Nothing of a refused manifest is handed on to be taken over.
        QVERIFY(result.manifest.version.isEmpty() && result.manifest.url.isEmpty());
    }
}

void TestUpdateCheck::manifestFields()
{
    m_manifest = {200,
                  R"({"version":" 1.2.0 ","url":"  https://127.0.0.1/p.zip ","sha256":" ABCDEF ","notes_pl":" Poprawki ","notes_en":"Fixes\n"})",
                  {},
                  true,
                  -1};
    const UpdateCheckResult result = check();
    QCOMPARE(result.outcome, UpdateCheckResult::Outcome::Valid);
    QCOMPARE(result.manifest.version, "1.2.0");
    QCOMPARE(result.manifest.url, "https://127.0.0.1/p.zip");
    QCOMPARE(result.manifest.sha256, "abcdef");
    QCOMPARE(result.manifest.notesPl, " Poprawki ");
    QCOMPARE(result.manifest.notesEn, "Fixes\n");
    QCOMPARE(result.errorText(false), QString());

    const VendorTestServer::Request request = m_server.requestsTo("/version.json").last();
    QCOMPARE(request.method, "GET");
    QCOMPARE(request.headers.value("user-agent"), "Pacefire/1.1.0");
    QVERIFY(!request.headers.contains("cookie"));

    // Redirected to another host (the same server under the name localhost): refused before
    // the request goes there.
    m_manifest = {302, "", {{"Location", m_server.urlOn("localhost", "/elsewhere.json").toEncoded()}}, true, -1};
    UpdateCheckResult redirected = check();
    QCOMPARE(redirected.outcome, UpdateCheckResult::Outcome::RequestFailed);
    QVERIFY(redirected.errorText(false).startsWith("Nie udało się pobrać informacji o aktualizacji: "));
    QCOMPARE(m_server.requestsTo("/elsewhere.json").size(), 0);

    // Redirected to plain HTTP: refused before anything is read.
    m_manifest = {302, "", {{"Location", "http://127.0.0.1:1/version.json"}}, true, -1};
    QCOMPARE(check().outcome, UpdateCheckResult::Outcome::RequestFailed);
}

void TestUpdateCheck::oneCheckAtATime()
{
    m_manifest = {200, R"({"version":"1.2.0"})", {}, true, -1};
    const qsizetype before = m_server.requestsTo("/version.json").size();
    UpdateChecker checker(&m_network);
    QSignalSpy finished(&checker, &UpdateChecker::finished);
    QVERIFY(checker.start(m_server.baseUrl()));
    QVERIFY(!checker.start(m_server.baseUrl()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    QCOMPARE(m_server.requestsTo("/version.json").size(), before + 1);
    QVERIFY(!checker.running());
}

// A service that sends the headers and then nothing: the check gives up at its time-out, and a
// reply closed by that is not read any more (Qt warns "device not open" when it is).
void TestUpdateCheck::stalledManifest()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("not open")));
    m_manifest = {200, R"({"version":"1.2.0"})", {}, true, 0};
    const UpdateCheckResult result = check();
    QCOMPARE(result.outcome, UpdateCheckResult::Outcome::RequestFailed);
    QVERIFY2(result.errorText(false).startsWith(QStringLiteral("Nie udało się pobrać informacji o aktualizacji: ")),
             qPrintable(result.errorText(false)));
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
