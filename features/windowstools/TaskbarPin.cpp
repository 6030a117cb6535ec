#include "features/windowstools/TaskbarPin.h"

#include "features/windowstools/StartMenuShortcut.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

#include <QFileInfo>
#include <QTimer>

QString pinStateText(PinState state)
{
    switch (state) {
    case PinState::Unavailable:
        return QStringLiteral("unavailable");
    case PinState::NotPinned:
        return QStringLiteral("notPinned");
    case PinState::Pinned:
        return QStringLiteral("pinned");
    case PinState::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString pinFeatureToken()
{
    return QStringLiteral("CE8AC78B7B1A965AB9C0F4B8D75865C282D88CEE9E1C5CB426F6479C4FBB5AE9");
}

void pollAsyncOperation(QObject *parent, std::shared_ptr<platform::AsyncBoolOperation> operation,
                        std::function<void(AsyncEnd)> done, AsyncPollLimit limit)
{
    const bool hasStatus = operation->hasStatus();
    auto *timer = new QTimer(parent);
    timer->setInterval(limit.intervalMs);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, operation, hasStatus, done, polls, limit] {
        platform::AsyncStatus status = platform::AsyncStatus::Error;
        if (!hasStatus || !operation->status(&status))
            status = platform::AsyncStatus::Error;
        if (status == platform::AsyncStatus::Started) {
            ++*polls;
            if (*polls < limit.maxPolls)
                return;
        }
        timer->stop();
        timer->deleteLater();
        AsyncEnd end = AsyncEnd::Failed;
        bool value = false;
        if (status == platform::AsyncStatus::Started)
            end = AsyncEnd::StillRunning;
        else if (status == platform::AsyncStatus::Completed && operation->results(&value))
            end = value ? AsyncEnd::CompletedTrue : AsyncEnd::CompletedFalse;
        done(end);
    });
    timer->start();
}

namespace {

bool limitedAccessValueSet()
{
    platform::RegValue value;
    const long error = platform::registry().queryValue(
        platform::RegHive::LocalMachine,
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModel\\LimitedAccessFeatures\\com.microsoft.windows.taskbar.pin"),
        pinFeatureToken(), &value);
    return error == 0 && value.type == platform::RegType::Dword && value.data.size() == 4 && value.toDword() != 0;
}

bool shortcutFound()
{
    for (const platform::KnownFolder folder : {platform::KnownFolder::CommonStartMenuPrograms, platform::KnownFolder::StartMenuPrograms}) {
        const QString path = platform::systemInfo().knownFolder(folder);
        if (!path.isEmpty() && QFileInfo(path + QLatin1Char('/') + QLatin1String(kStartMenuShortcut)).isFile())
            return true;
    }
    return false;
}

} // namespace

void queryTaskbarPin(QObject *parent, std::function<void(TaskbarPinInfo)> callback, AsyncPollLimit limit)
{
    TaskbarPinInfo info;
    info.limitedAccessValue = limitedAccessValueSet();
    info.shortcutFound = shortcutFound();
    platform::TaskbarManager &manager = platform::taskbar();
    if (!manager.open(&info.desktopSupport)) {
        callback(info);
        return;
    }
    bool value = false;
    info.supported = manager.isSupported(&value) && value;
    info.pinningAllowed = manager.isPinningAllowed(&value) && value;
    std::shared_ptr<platform::AsyncBoolOperation> operation = manager.isCurrentAppPinnedAsync();
    if (!operation) {
        callback(info);
        return;
    }
    pollAsyncOperation(parent, std::move(operation), [info, callback](AsyncEnd end) mutable {
        info.answered = end == AsyncEnd::CompletedTrue || end == AsyncEnd::CompletedFalse;
        info.pinned = end == AsyncEnd::CompletedTrue;
        callback(info);
    }, limit);
}

bool requestTaskbarPin(QObject *parent, std::function<void(PinResult)> callback, AsyncPollLimit limit)
{
    platform::TaskbarManager &manager = platform::taskbar();
    bool desktopSupport = false;
    if (!manager.open(&desktopSupport))
        return false;
    std::shared_ptr<platform::AsyncBoolOperation> operation = manager.requestPinCurrentAppAsync();
    if (!operation)
        return false;
    pollAsyncOperation(parent, std::move(operation), [callback](AsyncEnd end) {
        switch (end) {
        case AsyncEnd::CompletedTrue:
            callback(PinResult::Done);
            break;
        case AsyncEnd::CompletedFalse:
            callback(PinResult::Denied);
            break;
        case AsyncEnd::StillRunning:
            callback(PinResult::NoAnswer);
            break;
        default:
            callback(PinResult::Failed);
            break;
        }
    }, limit);
    return true;
}

PinState pinStateFromInfo(const TaskbarPinInfo &info)
{
    if (info.answered && info.pinned)
        return PinState::Pinned;
    if (info.desktopSupport && info.supported && info.pinningAllowed && !info.limitedAccessValue && info.shortcutFound && info.answered)
        return PinState::NotPinned;
    return PinState::Unavailable;
}
