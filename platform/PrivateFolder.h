#pragma once

#include <QString>

namespace platform {

// A short folder of the system's temporary root named after the program and the signed-in user,
// for per-user objects whose full path must stay short (a local socket's address).
QString userShortFolder(const QString &program);

// Makes the folder when it is missing, open to the user only, and tells whether it is a real
// folder of this user that no one else may read, write or enter.
bool preparePrivateFolder(const QString &folder);

} // namespace platform
