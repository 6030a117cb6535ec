// The audit log of system changes.
// Placeholder until the audit log lands: nothing is written.

#include "features/core/Backend.h"

void Backend::openAuditLog()
{
}
