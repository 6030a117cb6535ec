#pragma once

#include <QJsonObject>
#include <QStringList>

#include <memory>

class Backend;

// Helpers of the one-click optimization and tweak guard tests.
namespace QuickTestSupport {

// What a fresh simulated machine offers to run, in run order: five catalogue tweaks, then the
// four advanced steps (the content-delivery tweak is not available there).
inline const QStringList kRunIds{"performance.config-mmcss",
                                 "qol.disable-mouse-accel",
                                 "qol.do-not-reduce-sounds",
                                 "qol.taskbar.disable-news-and-interests",
                                 "privacy.cloud.disable-suggest-ways-to-finish-setup",
                                 "advanced.mmcss",
                                 "advanced.netthrottle",
                                 "advanced.aspm",
                                 "advanced.usb"};

// A Backend with English texts, the audit log on and the catalogue loaded, once its one-click
// plan is ready (its statuses probed). Null when the plan did not become ready in time.
std::unique_ptr<Backend> readyBackend();
// Waits until the plan's "ready" and not "checking".
bool waitForPlan(Backend &backend);
// The state file quick_optimization.json as stored; empty when it is missing or not an object.
QJsonObject storedQuickState();
QString quickStatePath();

} // namespace QuickTestSupport
