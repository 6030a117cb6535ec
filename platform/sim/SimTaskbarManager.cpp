#include "platform/sim/SimTaskbarManager.h"

#include "platform/sim/SimFaults.h"

#include <QElapsedTimer>
#include <QJsonObject>

namespace platform::sim {

namespace {

// One pending operation: started when asked for, ending as the file said at that moment.
class SimOperation final : public AsyncBoolOperation
{
public:
    SimOperation(SimStateFile &file, const QString &answer, int afterMs, bool request)
        : m_file(file)
        , m_answer(answer)
        , m_afterMs(afterMs)
        , m_request(request)
    {
        m_clock.start();
    }

    bool hasStatus() override { return m_answer != QLatin1String("noStatus"); }

    bool status(AsyncStatus *status) override
    {
        if (!hasStatus())
            return false;
        if (m_answer == QLatin1String("never") || m_clock.elapsed() < m_afterMs)
            *status = AsyncStatus::Started;
        else
            *status = m_answer == QLatin1String("error") ? AsyncStatus::Error : AsyncStatus::Completed;
        return true;
    }

    bool results(bool *value) override
    {
        AsyncStatus now = AsyncStatus::Started;
        if (!status(&now) || now != AsyncStatus::Completed)
            return false;
        if (!m_request) {
            *value = m_file.read().value(QStringLiteral("pinned")).toBool();
            return true;
        }
        const bool accepted = m_answer == QLatin1String("accept");
        if (accepted && !m_settled) {
            m_file.update([](QJsonObject &c) {
                c.insert(QStringLiteral("pinned"), true);
                return true;
            });
        }
        m_settled = true;
        *value = accepted;
        return true;
    }

private:
    SimStateFile &m_file;
    QString m_answer;
    int m_afterMs = 0;
    bool m_request = false;
    bool m_settled = false;
    QElapsedTimer m_clock;
};

QJsonObject answerObject(const QString &answer, int afterMs)
{
    return {{QStringLiteral("answer"), answer}, {QStringLiteral("afterMs"), afterMs}};
}

} // namespace

SimTaskbarManager::SimTaskbarManager(const QString &path, SimFaults &faults)
    : m_file(path)
    , m_faults(faults)
{
}

QJsonObject SimTaskbarManager::defaultContent()
{
    return {{QStringLiteral("manager"), true},
            {QStringLiteral("desktopSupport"), true},
            {QStringLiteral("supported"), true},
            {QStringLiteral("pinningAllowed"), true},
            {QStringLiteral("pinned"), false},
            {QStringLiteral("pinnedQuery"), answerObject(QStringLiteral("complete"), 0)},
            {QStringLiteral("request"), answerObject(QStringLiteral("accept"), 300)}};
}

bool SimTaskbarManager::fault(const char *op)
{
    return m_faults.take(QStringLiteral("taskbar"), QLatin1String(op), QString()).has_value();
}

bool SimTaskbarManager::open(bool *desktopSupport)
{
    const QJsonObject c = m_file.read();
    const bool present = c.value(QStringLiteral("manager")).toBool(true);
    *desktopSupport = present && c.value(QStringLiteral("desktopSupport")).toBool(true);
    return *desktopSupport && !fault("open");
}

bool SimTaskbarManager::isSupported(bool *value)
{
    if (fault("isSupported"))
        return false;
    *value = m_file.read().value(QStringLiteral("supported")).toBool(true);
    return true;
}

bool SimTaskbarManager::isPinningAllowed(bool *value)
{
    if (fault("isPinningAllowed"))
        return false;
    *value = m_file.read().value(QStringLiteral("pinningAllowed")).toBool(true);
    return true;
}

std::shared_ptr<AsyncBoolOperation> SimTaskbarManager::isCurrentAppPinnedAsync()
{
    const QJsonObject query = m_file.read().value(QStringLiteral("pinnedQuery")).toObject();
    const QString answer = query.value(QStringLiteral("answer")).toString(QStringLiteral("complete"));
    if (fault("isCurrentAppPinnedAsync") || answer == QLatin1String("none"))
        return nullptr;
    return std::make_shared<SimOperation>(m_file, answer, query.value(QStringLiteral("afterMs")).toInt(), false);
}

std::shared_ptr<AsyncBoolOperation> SimTaskbarManager::requestPinCurrentAppAsync()
{
    const QJsonObject request = m_file.read().value(QStringLiteral("request")).toObject();
    const QString answer = request.value(QStringLiteral("answer")).toString(QStringLiteral("accept"));
    if (fault("requestPinCurrentAppAsync") || answer == QLatin1String("none"))
        return nullptr;
    m_file.update([](QJsonObject &c) {
        c.insert(QStringLiteral("requestsShown"), c.value(QStringLiteral("requestsShown")).toInt() + 1);
        return true;
    });
    return std::make_shared<SimOperation>(m_file, answer, request.value(QStringLiteral("afterMs")).toInt(), true);
}

void SimTaskbarManager::set(const QString &key, const QJsonValue &value)
{
    m_file.update([&](QJsonObject &c) {
        c.insert(key, value);
        return true;
    });
}

void SimTaskbarManager::setManager(bool present, bool desktopSupport)
{
    set(QStringLiteral("manager"), present);
    set(QStringLiteral("desktopSupport"), desktopSupport);
}

void SimTaskbarManager::setSupport(bool supported, bool pinningAllowed)
{
    set(QStringLiteral("supported"), supported);
    set(QStringLiteral("pinningAllowed"), pinningAllowed);
}

void SimTaskbarManager::setPinned(bool pinned)
{
    set(QStringLiteral("pinned"), pinned);
}

bool SimTaskbarManager::pinned()
{
    return m_file.read().value(QStringLiteral("pinned")).toBool();
}

void SimTaskbarManager::setQueryAnswer(const QString &answer, int afterMs)
{
    set(QStringLiteral("pinnedQuery"), answerObject(answer, afterMs));
}

void SimTaskbarManager::setRequestAnswer(const QString &answer, int afterMs)
{
    set(QStringLiteral("request"), answerObject(answer, afterMs));
}

int SimTaskbarManager::requestsShown()
{
    return m_file.read().value(QStringLiteral("requestsShown")).toInt();
}

} // namespace platform::sim
