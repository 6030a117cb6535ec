#include "platform/ProcessOutput.h"

namespace platform {

ProcessOutput::ProcessOutput(QProcess &process, qsizetype limit, PastCap pastCap)
    : QObject(&process)
    , m_process(process)
    , m_limit(limit)
    , m_pastCap(pastCap)
{
}

ProcessOutput *ProcessOutput::attach(QProcess &process, qsizetype limit, PastCap pastCap)
{
    auto *output = new ProcessOutput(process, limit, pastCap);
    connect(&process, &QProcess::readyReadStandardOutput, output, [output] { output->read(QProcess::StandardOutput); });
    connect(&process, &QProcess::readyReadStandardError, output, [output] { output->read(QProcess::StandardError); });
    return output;
}

void ProcessOutput::read(QProcess::ProcessChannel channel)
{
    // Read even past the cap, so that the library holds nothing while the child goes.
    const QByteArray piece = channel == QProcess::StandardOutput ? m_process.readAllStandardOutput() : m_process.readAllStandardError();
    Channel &kept = m_channels[channel == QProcess::StandardOutput ? 0 : 1];
    if (kept.cut || piece.isEmpty())
        return;
    const qsizetype room = m_limit - kept.bytes.size();
    if (piece.size() <= room) {
        kept.bytes += piece;
        emit received(channel, piece);
        return;
    }
    kept.cut = true;
    const QByteArray within = piece.left(room);
    kept.bytes += within;
    if (!within.isEmpty())
        emit received(channel, within);
    if (m_pastCap == PastCap::StopChild)
        m_process.kill();
}

QByteArray ProcessOutput::kept(QProcess::ProcessChannel channel)
{
    // What arrived with the end of the process may not have been signalled yet.
    if (m_process.openMode() & QIODevice::ReadOnly)
        read(channel);
    const Channel &kept = m_channels[channel == QProcess::StandardOutput ? 0 : 1];
    if (!kept.cut)
        return kept.bytes;
    return kept.bytes.left(kept.bytes.lastIndexOf('\n') + 1);
}

QByteArray ProcessOutput::standardOutput()
{
    return kept(QProcess::StandardOutput);
}

QByteArray ProcessOutput::standardError()
{
    return kept(QProcess::StandardError);
}

} // namespace platform
