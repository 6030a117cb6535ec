#pragma once

#include <QByteArray>
#include <QString>

// Text of console programs, which write in the machine's OEM code page (852 on a Polish Windows,
// 437 on an English one) rather than in UTF-8. Characters the code page lacks become "?".
namespace platform::ConsoleText {

QString fromOem(const QByteArray &bytes, quint32 codePage);
QByteArray toOem(const QString &text, quint32 codePage);

// The same in the code page of the installed machine (GetOEMCP, MultiByteToWideChar(CP_OEMCP)).
QString fromOem(const QByteArray &bytes);
QByteArray toOem(const QString &text);

} // namespace platform::ConsoleText
