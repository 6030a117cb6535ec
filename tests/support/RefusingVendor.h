#pragma once

#include <QUrl>

// The vendor's service as a test's program finds it unless the test names one of its own: an
// HTTPS origin on a loopback port where nothing listens (1, which no test may bind without
// privileges), so that every request there is refused at once. The program's built-in address
// names a host that never resolves, but only after the host's resolver was asked, which took
// from under a second to ten here, and a lookup that failed near a request's deadline raced it.
QUrl refusingVendorOrigin();
// Makes it this process's fallback vendor address, where a missing or unusable setting leads.
// The test machine and the in-process program do so: every test, window drive and benchmark run
// on them has it.
void useRefusingVendorOrigin();
