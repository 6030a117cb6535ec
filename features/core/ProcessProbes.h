#pragma once

#include <QString>
#include <QStringList>

// Small process probes; callable from any thread.

// Whether a process runs whose executable file name is one of names, letter case ignored. True
// also when the processes cannot be listed: callers must then assume that one runs.
bool anyProcessRunning(const QStringList &names);
// The lower-case file name of a process's executable; empty when it cannot be read.
QString processFileName(quint32 processId);
// processFileName of this process, taken once.
QString ownExeName();
