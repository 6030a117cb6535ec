#pragma once

namespace platform::sim {

// The Win32 error code Windows gives for what the host's file call failed with (its errno), so
// that every facility of the machine tells a cause the same way: a full disk as ERROR_DISK_FULL,
// a refusal as ERROR_ACCESS_DENIED, a file another holds as ERROR_SHARING_VIOLATION. A code with
// no Windows counterpart here is ERROR_INVALID_FUNCTION.
long win32ErrorOf(int hostError);

} // namespace platform::sim
