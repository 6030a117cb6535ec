#pragma once

#include <QList>
#include <QString>

// One running process as a snapshot lists it.
struct ProcessEntry
{
    quint32 pid = 0;
    // The executable's file name, lower case, without a trailing ".exe".
    QString name;
    quint32 parentPid = 0;
};

// Every process of one snapshot, in the snapshot's order; empty when no snapshot can be taken.
QList<ProcessEntry> listProcesses();
