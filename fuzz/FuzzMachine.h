#pragma once

#include "tests/support/TestMachine.h"

#include <QCoreApplication>

namespace fuzz {

// For targets whose readers ask the machine (its Windows build, the user's data protection): the
// application and a simulated machine in a temporary folder, made on the first input and kept for
// the whole run.
inline TestMachine &onSimulatedMachine()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static TestMachine machine;
    return machine;
}

} // namespace fuzz
