// SHA-256 of a 200 MB update package as the program computes it, against sha256sum of the same
// file in the same run: the whole download (the package served over TLS on 127.0.0.1, written to
// the private update folder and hashed chunk by chunk as it arrives), and the hashing alone (the
// file read in the chunks the network hands over, fed to the same hash).

#include "bench/BestOf.h"
#include "features/updates/UpdateDownload.h"
#include "tests/support/VendorTestServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr qint64 kPackageBytes = 200LL * 1000 * 1000;
constexpr qint64 kChunk = 64 * 1024;

// The best of three runs; -1 when one failed.
double bestOfChecked(const std::function<bool()> &work)
{
    bool ok = true;
    const double ms = bestOf(3, [&] { ok = work() && ok; });
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pacefire-9.9.9-update.zip"));
    QByteArray package(kPackageBytes, Qt::Uninitialized);
    QRandomGenerator generator(38);
    generator.fillRange(reinterpret_cast<quint32 *>(package.data()), package.size() / sizeof(quint32));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());

    QString sumDigest;
    const double sha256sum = bestOfChecked([&] {
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {path});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            return false;
        sumDigest = QString::fromLatin1(process.readAllStandardOutput().left(64));
        return true;
    });

    QString hashDigest;
    const double hashing = bestOfChecked([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray chunk(kChunk, Qt::Uninitialized);
        for (qint64 n; (n = file.read(chunk.data(), kChunk)) > 0;)
            hash.addData(QByteArrayView(chunk.constData(), n));
        hashDigest = QString::fromLatin1(hash.result().toHex());
        return true;
    });

    VendorTestServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    server.route("/package.zip", [&](const VendorTestServer::Request &) { return VendorTestServer::Response{200, package, {}, true, -1}; });
    QNetworkAccessManager network;
    const QString downloads = dir.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    QString downloadDigest;
    const double download = bestOfChecked([&] {
        UpdateDownload job(&network);
        UpdateDownloadResult result;
        QEventLoop loop;
        QObject::connect(&job, &UpdateDownload::finished, &loop, [&](const UpdateDownloadResult &r) {
            result = r;
            loop.quit();
        });
        const UpdatePackageRequest request{server.urlOn(QStringLiteral("127.0.0.1"), QStringLiteral("/package.zip")).toString(), expected,
                                           QStringLiteral("9.9.9")};
        if (job.start(request, server.baseUrl(), downloads) != UpdateDownloadFailure::None)
            return false;
        loop.exec();
        downloadDigest = result.sha256;
        return result.failure == UpdateDownloadFailure::None;
    });

    if (sha256sum < 0 || hashing < 0 || download < 0 || sumDigest != expected || hashDigest != expected || downloadDigest != expected) {
        std::fprintf(stderr, "a run failed or the digests differ\n");
        return 1;
    }
    std::printf("package: %lld bytes (best of 3 each)\n", kPackageBytes);
    std::printf("sha256sum:                       %8.1f ms\n", sha256sum);
    std::printf("hashing as the download does:    %8.1f ms  (%.2fx sha256sum)\n", hashing, hashing / sha256sum);
    std::printf("download over TLS, written, hashed: %5.1f ms  (%.2fx sha256sum)\n", download, download / sha256sum);
    return 0;
}
