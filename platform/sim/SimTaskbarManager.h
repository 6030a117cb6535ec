#pragma once

#include "platform/TaskbarManager.h"
#include "platform/sim/SimStateFile.h"

namespace platform::sim {

class SimFaults;

// The taskbar of the simulated machine, kept in "taskbar.json" of its folder: whether the
// Windows Runtime class is there ("manager") with its desktop support, what IsSupported and
// IsPinningAllowed answer, whether the program is pinned, and how the two asynchronous calls end.
// Each of "pinnedQuery" and "request" has an "answer" and the milliseconds until it comes
// ("afterMs"). The query's answers: "complete" (with the pinned state), "never", "error", "none"
// (the call gives no operation). The request's: "accept" (the user pins the program), "decline",
// "never" (the user never answers), "error", "none". Faults of facility "taskbar", ops "open",
// "isSupported", "isPinningAllowed", "isCurrentAppPinnedAsync" and "requestPinCurrentAppAsync",
// make those calls fail.
class SimTaskbarManager final : public TaskbarManager
{
public:
    SimTaskbarManager(const QString &path, SimFaults &faults);

    bool open(bool *desktopSupport) override;
    bool isSupported(bool *value) override;
    bool isPinningAllowed(bool *value) override;
    std::shared_ptr<AsyncBoolOperation> isCurrentAppPinnedAsync() override;
    std::shared_ptr<AsyncBoolOperation> requestPinCurrentAppAsync() override;

    // Set-up of the machine and tests.
    void setManager(bool present, bool desktopSupport = true);
    void setSupport(bool supported, bool pinningAllowed);
    void setPinned(bool pinned);
    bool pinned();
    void setQueryAnswer(const QString &answer, int afterMs = 0);
    void setRequestAnswer(const QString &answer, int afterMs = 0);
    // How many pin requests Windows was asked to show.
    int requestsShown();

    static QJsonObject defaultContent();

private:
    bool fault(const char *op);
    void set(const QString &key, const QJsonValue &value);

    SimStateFile m_file;
    SimFaults &m_faults;
};

} // namespace platform::sim
