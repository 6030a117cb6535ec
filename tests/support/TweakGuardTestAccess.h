#pragma once

#include "tests/support/BackendTestAccess.h"
#include "features/tweakguard/TweakGuardController.h"

// The tweak guard's published state and its owed check, for the tests that read them.
class TweakGuardTestAccess
{
public:
    static QVariantMap &tweakGuard(Backend &b) { return BackendTestAccess::guard(b).state; }
    static bool tweakGuardCheckPending(Backend &b) { return BackendTestAccess::guard(b).pending; }
};
