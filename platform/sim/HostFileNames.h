#pragma once

#include <QByteArray>
#include <QString>

namespace platform::sim {

// File names as the host's file calls take them: bytes. A Linux name may hold any byte but '/'
// and NUL, so it need not be UTF-8; decoding such a name the usual way replaces what is not
// UTF-8 with U+FFFD, and the name no longer leads back to its file. Here every byte that is no
// part of a valid UTF-8 sequence becomes a character of its own, U+F780 to U+F7FF (private use,
// so that the name stays valid text that patterns can match), and goes back to the same byte: a
// name listed and handed back reaches the file it was listed for. A name whose UTF-8 itself
// spells a character of that range has those bytes kept one by one, so no two names meet.
QString decodeHostName(const QByteArray &bytes);
QByteArray encodeHostName(const QString &name);

} // namespace platform::sim
