#pragma once

#include <QString>

// Helpers of the cleaning drives, on the simulated machine the program runs on.
namespace CleaningTestSupport {

// The first folder the catalogue item (by its name, "Cache Battle.net") cleans; empty for none.
QString firstLocation(const QString &item);
// A file (by its path below that folder, "sub/b.bin") in the item's first folder.
QString fileIn(const QString &item, const QString &name);
// Runs the machine's date `days` ahead of today, so that today's files count as that old; its
// tick count keeps going from where it stood.
void ageMachine(qint64 days);
// A file of `bytes` zero bytes at the local path, its folders made as needed.
bool writeFile(const QString &path, qint64 bytes);
// A fault of the machine's file functions (op "delete", "list"…) for the paths that start with
// target; with a gate, the call waits while the gate file exists.
void addFileFault(const QString &op, const QString &target, long error, const QString &gate = QString());

} // namespace CleaningTestSupport
