#include "DnsPeers.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>

quint16 freeUdpPort(const QList<QHostAddress> &addresses)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QUdpSocket probe;
        if (!probe.bind(addresses.first(), 0))
            continue;
        const quint16 port = probe.localPort();
        bool free = true;
        for (qsizetype i = 1; i < addresses.size() && free; ++i) {
            QUdpSocket other;
            free = other.bind(addresses.at(i), port);
        }
        if (free)
            return port;
    }
    return 0;
}

QByteArray properDnsAnswer(const QByteArray &query)
{
    QByteArray answer = query;
    answer[2] = char(0x81);
    answer[3] = char(0x80);
    answer[7] = 1;
    // A record pointing back at the question's name.
    answer.append("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\x0a\x01\x02\x03", 16);
    return answer;
}

QString dnsQueryName(const QByteArray &query)
{
    QStringList labels;
    qsizetype at = 12;
    while (at < query.size() && query.at(at) != 0) {
        const int length = quint8(query.at(at));
        labels.append(QString::fromLatin1(query.mid(at + 1, length)));
        at += 1 + length;
    }
    return labels.join(QLatin1Char('.'));
}

Dnsmasq::~Dnsmasq()
{
    stop();
}

bool Dnsmasq::start(const QHostAddress &address, quint16 port, QString *error)
{
    // Debian keeps it in /usr/sbin, which a user's PATH may lack.
    QString program = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty()) {
        *error = QStringLiteral("dnsmasq is missing: install the Debian package dnsmasq-base");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, {QStringLiteral("--keep-in-foreground"), QStringLiteral("--listen-address=") + address.toString(),
                               QStringLiteral("--port=%1").arg(port), QStringLiteral("--bind-interfaces"), QStringLiteral("--no-resolv"),
                               QStringLiteral("--no-hosts"), QStringLiteral("--address=/test.lan/10.1.2.3"), QStringLiteral("--user=root"),
                               // Neither a configuration file of the host nor a PID file.
                               QStringLiteral("--conf-file"), QStringLiteral("--pid-file")});
    if (!m_process->waitForStarted(10000)) {
        *error = QStringLiteral("dnsmasq did not start: ") + m_process->errorString();
        return false;
    }
    // Ready once it answers.
    QUdpSocket socket;
    socket.connectToHost(address, port);
    const QByteArray query = QByteArray("\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x05ready\x04test\x03lan\x00\x00\x01\x00\x01", 32);
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            *error = QStringLiteral("dnsmasq ended at start with code %1").arg(m_process->exitCode());
            return false;
        }
        socket.write(query);
        if (socket.waitForReadyRead(200) && socket.receiveDatagram().data().size() > query.size())
            return true;
    }
    *error = QStringLiteral("dnsmasq did not answer on %1:%2").arg(address.toString()).arg(port);
    return false;
}

void Dnsmasq::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process->processId()), SIGTERM);
    if (!m_process->waitForFinished(10000)) {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(10000);
    }
}

ScriptedResolver::ScriptedResolver(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &ScriptedResolver::onReadyRead);
}

bool ScriptedResolver::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_socket->bind(address, port))
        return true;
    *error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(m_socket->errorString());
    return false;
}

void ScriptedResolver::onReadyRead()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const QByteArray query = datagram.data();
        if (query.size() < 18)
            continue;
        ++m_seen;
        const QString name = dnsQueryName(query);
        emit queried(name);
        if (name == m_silentName)
            continue;
        // From the bound address, so the resolver's connected socket takes it.
        const auto reply = [this, datagram](const QByteArray &bytes) {
            m_socket->writeDatagram(bytes, datagram.senderAddress(), quint16(datagram.senderPort()));
        };
        QByteArray answer = properDnsAnswer(query);
        switch (m_mode) {
        case Mode::Correct:
            reply(answer);
            break;
        case Mode::WrongId:
            answer[1] = char(answer.at(1) ^ 0x5a);
            reply(answer);
            break;
        case Mode::Truncated:
            reply(answer.left(20));
            break;
        case Mode::Refused:
            answer[3] = char(0x83);
            answer[7] = 0;
            reply(answer.left(query.size()));
            break;
        case Mode::Silent:
            break;
        case Mode::Late:
            QTimer::singleShot(1700, this, [reply, answer] { reply(answer); });
            break;
        case Mode::CaseFlipped:
            for (qsizetype i = 12; i < query.size() - 4; ++i) {
                if (answer.at(i) >= 'a' && answer.at(i) <= 'z')
                    answer[i] = char(answer.at(i) - 'a' + 'A');
            }
            reply(answer);
            break;
        case Mode::TruncatedFlag:
            answer[2] = char(0x83);
            answer[7] = 0;
            reply(answer.left(query.size()));
            break;
        case Mode::CompressionLoop: {
            // The record's name is a pointer to itself.
            const int at = int(query.size());
            answer[at] = char(0xc0 | (at >> 8));
            answer[at + 1] = char(at & 0xff);
            reply(answer);
            break;
        }
        case Mode::Oversized:
            answer[11] = 1;
            answer.append(QByteArray("\x00\x00\x10\x00\x01\x00\x00\x00\x00\x06\x40", 11)).append(QByteArray(1600, 'x'));
            reply(answer);
            break;
        case Mode::ForeignFirst: {
            QByteArray foreign = answer;
            foreign[0] = char(foreign.at(0) ^ 0x33);
            reply(foreign);
            reply(answer);
            break;
        }
        }
    }
}
