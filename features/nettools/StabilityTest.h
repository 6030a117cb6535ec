#pragma once

#include "features/nettools/NetToolsConfig.h"

#include <QVariantMap>

#include <functional>

namespace platform {
class Event;
}

// The connection stability test: pings the router and two public resolvers four times a second
// for `seconds`, publishing a progress map every 250 ms and one last map ("done", "cancelled" or
// "failed"). Returns at once when cancel is set, without waiting for answers in flight.
void runStabilityTest(int seconds, const NetToolsConfig &config, platform::Event &cancel,
                      const std::function<void(const QVariantMap &)> &publish);
