#pragma once

#include <QtGlobal>

#include <span>

namespace platform {
class Event;
}

// The time a stability run paces its cycles on: milliseconds since the run started, and a wait
// for any of a list of events until the clock reads a given time. A user's run uses the wall
// clock; a test can give one whose wake-ups never come late, so its figures do not depend on how
// busy the machine is.
class StabilityClock
{
public:
    virtual ~StabilityClock() = default;

    // Called once as a run starts: elapsed() counts from here.
    virtual void start() = 0;
    virtual qint64 elapsed() = 0;
    // Returns the index of the first set event in list order, or -1 when the clock reached untilMs
    // first.
    virtual int waitAny(std::span<platform::Event *const> events, qint64 untilMs) = 0;
};
