#pragma once

#include <QByteArray>

// The programs this test process started, as the kernel lists them.
namespace ChildProcesses {

// The id of a running program this process started whose command line holds the text (compared
// in lower case); 0 when none runs.
qint64 find(const QByteArray &commandLinePart);

} // namespace ChildProcesses
