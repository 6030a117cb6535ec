#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// A file of the host's /proc, whole. Such a file reports a size of 0 and is generated as it is
// read, so it is read until a read returns nothing; empty when it cannot be opened.
QByteArray readProcFile(const QString &path);

} // namespace platform
