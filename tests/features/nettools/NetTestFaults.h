#pragma once

#include "platform/sim/SimFaults.h"

// A fault that makes every call of facility's op fail with error.
inline platform::sim::Fault failing(const QString &facility, const QString &op, long error)
{
    platform::sim::Fault fault;
    fault.facility = facility;
    fault.op = op;
    fault.error = error;
    return fault;
}
