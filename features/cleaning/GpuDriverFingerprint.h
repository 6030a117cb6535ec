#pragma once

#include <QString>

// The installed display drivers as one text: per hardware adapter "vvvv:a.b.c.d" (PCI vendor
// id in four lower-case hex digits, the user-mode driver version's four parts), de-duplicated,
// sorted and joined by ";". Empty when no hardware adapter reports a driver version. Callable
// from any thread.
QString gpuDriverFingerprint();
