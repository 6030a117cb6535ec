#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/systools/SystemToolsController.h"

// The system tools' disk list, for the tests that read it through other features.
class SystemToolsTestAccess
{
public:
    static void setDisks(Backend &b, bool scanning, const QVariantList &disks)
    {
        BackendTestAccess::systemTools(b).scanningDisks = scanning;
        BackendTestAccess::systemTools(b).diskHealthData = disks;
    }
};
