#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>

namespace platform {

// What a child process writes on its standard output and error, read as it arrives and kept up
// to a cap per channel. The process library holds everything a child writes until someone reads
// it, so a reader that waits for the end holds all of a child that prints without end; read as
// it comes, the library never holds more than one pipe's worth. A child that writes past the cap
// on a channel is stopped there: what it says can no longer be read whole, and the rest would
// only cost memory and time. A child that changes the system may instead be left to end in its
// own time, its output past the cap read and dropped: stopped half way, it would leave its change
// half made.
class ProcessOutput : public QObject
{
    Q_OBJECT

public:
    enum class PastCap { StopChild, DropRest };

    // Reads process from now on; attach before the process starts. The reader is the process's
    // child and goes with it. It works in the process's thread, also inside the blocking waits
    // of a worker (waitForFinished reads the pipes and signals what arrived).
    static ProcessOutput *attach(QProcess &process, qsizetype limit, PastCap pastCap = PastCap::StopChild);

    // The channel as kept: all of it up to the cap; of a channel that passed it, only the lines
    // that end within the cap (a line cut short would read as another, shorter answer).
    QByteArray standardOutput();
    QByteArray standardError();
    // The channel passed the cap.
    bool outputCut() const { return m_channels[0].cut; }
    bool errorCut() const { return m_channels[1].cut; }
    // A channel passed the cap: what the child said cannot be read whole.
    bool passedCap() const { return m_channels[0].cut || m_channels[1].cut; }
    // The child was stopped because a channel passed the cap.
    bool stopped() const { return passedCap() && m_pastCap == PastCap::StopChild; }

signals:
    // A piece of a channel as it arrived, as far as it lies within the cap.
    void received(QProcess::ProcessChannel channel, const QByteArray &piece);

private:
    ProcessOutput(QProcess &process, qsizetype limit, PastCap pastCap);

    struct Channel
    {
        QByteArray bytes;
        bool cut = false;
    };

    void read(QProcess::ProcessChannel channel);
    QByteArray kept(QProcess::ProcessChannel channel);

    QProcess &m_process;
    qsizetype m_limit;
    PastCap m_pastCap;
    Channel m_channels[2];
};

} // namespace platform
