#pragma once

#include <QHash>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>

#include <atomic>

// A certificate authority and a server certificate for 127.0.0.1 signed by it, made by openssl
// for one test run.
struct TestCertificates
{
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey key;
};
// False with the reason (the package to install when openssl is missing).
bool makeTestCertificates(const QString &folder, TestCertificates *certificates, QString *error);

class SpeedTestCore;

// An HTTPS speed-test service on 127.0.0.1, in a thread of its own: GET /__down?bytes=N and
// POST /__up, answered as the test scripts them. Every answer closes its connection.
class SpeedTestServer
{
public:
    struct Script
    {
        enum class Download {
            Serve,             // 200 with N bytes
            NotFound,          // 404
            ShortBody,         // 200 announcing N bytes, half of them sent, then the connection closed
            Stall,             // 200 announcing N bytes, none sent
            RedirectElsewhere, // 302 to another host
        };
        enum class Upload {
            Accept,    // 200 once the body is read
            Reject413, // 413 once the body is read
            ShortBody, // 200 announcing a body it does not send, then the connection closed
        };
        Download download = Download::Serve;
        Upload upload = Upload::Accept;
        // Per connection; 0 without limit. An upload reading rate below 0 never reads the body.
        qint64 downloadBytesPerSecond = 0;
        qint64 uploadBytesPerSecond = 0;
    };

    SpeedTestServer();
    ~SpeedTestServer();

    bool start(const Script &script, const TestCertificates &certificates, QString *error);
    quint16 port() const { return m_port; }

    // Requests seen for a path ("/__down", "/__up", "/__elsewhere").
    int requests(const QString &path) const;
    qint64 uploadBytesRead() const { return m_uploadBytesRead; }
    // The sizes downloads asked for, in order.
    QList<qint64> downloadSizes() const;

    // Called by the server's thread.
    void countRequest(const QString &path);
    void countDownloadSize(qint64 bytes);
    void countUploadBytes(qint64 bytes) { m_uploadBytesRead += bytes; }

private:
    QThread m_thread;
    SpeedTestCore *m_core = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QString, int> m_requests;
    QList<qint64> m_downloadSizes;
    std::atomic<qint64> m_uploadBytesRead{0};
};
