#include "features/updates/UpdateDownload.h"
#include "features/updates/UpdateFiles.h"
#include "tests/support/Patience.h"
#include "tests/support/TestMachine.h"
#include "tests/support/VendorTestServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(UpdateDownloadFailure)

// The package download against a real HTTPS service: what is refused before any request, the
// size limit to the byte, a stalled transfer, the digest check, and where the package lands.
class TestUpdateDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedRequests_data();
    void refusedRequests();
    void downloads_data();
    void downloads();
    void privateFolder();
    void limits();

private:
    QString sha256(const QByteArray &data) const { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()); }
    UpdatePackageRequest requestFor(const QByteArray &path, const QString &digest) const;

    TestMachine m_machine;
    VendorTestServer m_server;
    QNetworkAccessManager m_network;
    VendorTestServer::Response m_package;
};

constexpr qint64 kTestLimit = 64 * 1024;
constexpr int kTestStallMs = 1500;

void TestUpdateDownload::initTestCase()
{
    QVERIFY(m_machine.isValid());
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_server.route("/Pacefire-1.2.0.zip", [this](const VendorTestServer::Request &) { return m_package; });
}

UpdatePackageRequest TestUpdateDownload::requestFor(const QByteArray &path, const QString &digest) const
{
    return {m_server.urlOn("127.0.0.1", QString::fromLatin1(path)).toString(), digest, "1.2.0"};
}

void TestUpdateDownload::refusedRequests_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QString>("version");
    const QString good = m_server.urlOn("127.0.0.1", "/Pacefire-1.2.0.zip").toString();
    const QString digest(64, QLatin1Char('a'));
    QTest::newRow("plain HTTP") << QString(good).replace("https:", "http:") << digest << "1.2.0";
    QTest::newRow("another host") << m_server.urlOn("localhost", "/Pacefire-1.2.0.zip").toString() << digest << "1.2.0";
    QTest::newRow("not an address") << "https://" << digest << "1.2.0";
    QTest::newRow("no scheme") << "127.0.0.1/Pacefire-1.2.0.zip" << digest << "1.2.0";
    QTest::newRow("63 digits") << good << QString(63, QLatin1Char('a')) << "1.2.0";
    QTest::newRow("65 digits") << good << QString(65, QLatin1Char('a')) << "1.2.0";
    QTest::newRow("a letter beyond f") << good << QString(63, QLatin1Char('a')) + "g" << "1.2.0";
    QTest::newRow("upper case") << good << QString(64, QLatin1Char('A')) << "1.2.0";
    QTest::newRow("version with a slash") << good << digest << "1.2/../x";
    QTest::newRow("version with a backslash") << good << digest << "1.2\\x";
}

void TestUpdateDownload::refusedRequests()
{
    QFETCH(QString, url);
    QFETCH(QString, digest);
    QFETCH(QString, version);
    const qsizetype before = m_server.requests().size();
    UpdateDownload download(&m_network);
    QCOMPARE(download.start({url, digest, version}, m_server.baseUrl(), updatePackageFolder()), UpdateDownloadFailure::Manifest);
    QVERIFY(!download.running());
    QCOMPARE(updateDownloadFailureNotice(UpdateDownloadFailure::Manifest).en, "The update manifest is invalid.");
    QTest::qWait(0);
    QCOMPARE(m_server.requests().size(), before);
}

void TestUpdateDownload::downloads_data()
{
    QTest::addColumn<VendorTestServer::Response>("reply");
    QTest::addColumn<QByteArray>("expected"); // what the manifest's digest was made from
    QTest::addColumn<UpdateDownloadFailure>("failure");

    using R = VendorTestServer::Response;
    using F = UpdateDownloadFailure;
    QByteArray atLimit(kTestLimit, 'p');
    atLimit[0] = 'P';
    const QByteArray overLimit = atLimit + 'x';
    QTest::newRow("exactly at the limit") << R{200, atLimit, {}, true, -1} << atLimit << F::None;
    QTest::newRow("one byte over, length declared") << R{200, overLimit, {}, true, -1} << overLimit << F::Download;
    QTest::newRow("one byte over, no length") << R{200, overLimit, {}, false, -1} << overLimit << F::Download;
    QTest::newRow("empty body") << R{200, "", {}, true, -1} << QByteArray() << F::Download;
    QTest::newRow("not found") << R{404, "missing", {}, true, -1} << QByteArray("missing") << F::Download;
    QTest::newRow("stalled") << R{200, atLimit, {}, true, 1000} << atLimit << F::Download;
    // The manifest's digest differs from the package's in one hexadecimal digit.
    QTest::newRow("digest one digit off") << R{200, atLimit, {}, true, -1} << QByteArray() << F::Hash;
}

void TestUpdateDownload::downloads()
{
    QFETCH(VendorTestServer::Response, reply);
    QFETCH(QByteArray, expected);
    QFETCH(UpdateDownloadFailure, failure);
    m_package = reply;
    QString digest = sha256(failure == UpdateDownloadFailure::Hash ? reply.body : expected);
    if (failure == UpdateDownloadFailure::Hash)
        digest[10] = digest[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');

    const QString folder = updatePackageFolder();
    QVERIFY(!folder.isEmpty());
    const QString path = updatePackagePath(folder, "1.2.0");
    {
        // A package of the same name left by an earlier run is replaced, never appended to.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }

    UpdateDownload download(&m_network);
    download.setLimits(kTestLimit, kTestStallMs);
    QSignalSpy finished(&download, &UpdateDownload::finished);
    QCOMPARE(download.start(requestFor("/Pacefire-1.2.0.zip", digest), m_server.baseUrl(), folder), UpdateDownloadFailure::None);
    QVERIFY(download.running());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatienceMs);
    const UpdateDownloadResult result = finished.first().first().value<UpdateDownloadResult>();
    QCOMPARE(result.failure, failure);
    QCOMPARE(result.version, "1.2.0");
    if (failure != UpdateDownloadFailure::None) {
        QVERIFY(result.path.isEmpty());
        QVERIFY2(!QFile::exists(path), "a failed download leaves no file behind");
        return;
    }
    QCOMPARE(result.path, path);
    QCOMPARE(result.sha256, digest);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    QCOMPARE(m_server.requestsTo("/Pacefire-1.2.0.zip").last().headers.value("user-agent"), "Pacefire/1.1.0");
}

void TestUpdateDownload::privateFolder()
{
    const QString folder = updatePackageFolder();
    QCOMPARE(QFileInfo(folder).absoluteDir().absolutePath(),
             QDir(qEnvironmentVariable("LOCALAPPDATA")).filePath("Pacefire"));
    QCOMPARE(QFile::permissions(folder) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                            | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());

    // A link planted in the folder's place is not followed.
    QTemporaryDir elsewhere;
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), folder));
    QCOMPARE(updatePackageFolder(), QString());
    UpdateDownload download(&m_network);
    QCOMPARE(download.start(requestFor("/Pacefire-1.2.0.zip", QString(64, QLatin1Char('a'))), m_server.baseUrl(), updatePackageFolder()),
             UpdateDownloadFailure::Disk);
    QVERIFY(QFile::remove(folder));
    QVERIFY(!updatePackageFolder().isEmpty());
}

void TestUpdateDownload::limits()
{
    QCOMPARE(UpdateDownload::kMaxBytes, 367001600);
    QCOMPARE(UpdateDownload::kStallTimeoutMs, 180000);
    QCOMPARE(updateDownloadFailureNotice(UpdateDownloadFailure::Hash).reason, "hash");
    QCOMPARE(updateDownloadFailureNotice(UpdateDownloadFailure::Download).pl, "Nie udało się pobrać aktualizacji.");
}

QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
