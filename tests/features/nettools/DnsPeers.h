#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

class QUdpSocket;

// A UDP port free on every loopback address a DNS test listens on.
quint16 freeUdpPort(const QList<QHostAddress> &addresses);

// dnsmasq as a real resolver on one loopback address: every name under test.lan is 10.1.2.3, any
// other name is refused. Stopped by its process id.
class Dnsmasq
{
public:
    ~Dnsmasq();
    // Starts it and waits until it answers; false with the reason (the package to install when
    // the program is missing).
    bool start(const QHostAddress &address, quint16 port, QString *error);
    void stop();

private:
    std::unique_ptr<QProcess> m_process;
};

// A resolver that answers as a test scripts it, for replies dnsmasq never gives.
class ScriptedResolver : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Correct,         // a proper answer
        WrongId,         // the answer under another query id
        Truncated,       // the first 20 bytes of the answer
        Refused,         // RCODE 3 (name error)
        Silent,          // nothing
        Late,            // the proper answer after 1700 ms
        CaseFlipped,     // the question echoed in upper case
        TruncatedFlag,   // TC set and no answer records
        CompressionLoop, // an answer whose name points at itself
        Oversized,       // a proper answer padded beyond 1500 bytes
        ForeignFirst,    // a datagram with a foreign id, then the proper answer
    };
    Q_ENUM(Mode)

    explicit ScriptedResolver(Mode mode, QObject *parent = nullptr);
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    // Names that get no answer whatever the mode.
    void setSilentFor(const QString &name) { m_silentName = name; }
    int queriesSeen() const { return m_seen; }

signals:
    void queried(const QString &name);

private:
    void onReadyRead();

    Mode m_mode;
    QUdpSocket *m_socket = nullptr;
    QString m_silentName;
    int m_seen = 0;
};

// The answer a resolver gives for a query: the question echoed and one A record 10.1.2.3.
QByteArray properDnsAnswer(const QByteArray &query);
// The name asked in a query, for the scripts; empty when it does not parse.
QString dnsQueryName(const QByteArray &query);
