#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/updates/UpdatesController.h"

// The vendor services' feedback prompt timer, for the tests that wait on it.
class UpdatesTestAccess
{
public:
    static const QTimer *feedbackTimer(Backend &b) { return BackendTestAccess::updates(b).feedbackTimer(); }
};
