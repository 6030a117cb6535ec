#include "features/core/AppContext.h"

#include "features/core/Backend.h"
#include "features/core/BusyRegistry.h"
#include "features/core/TlsSetUp.h"
#include "platform/statefile/SettingsFile.h"
#include "playbook/PlaybookEngine.h"

#include <QNetworkAccessManager>

AppContext::AppContext(Backend &facade, const QString &settingsPath)
    : m_facade(facade)
    , m_engine(std::make_unique<PlaybookEngine>())
    , m_settings(std::make_unique<SettingsFile>(settingsPath))
    , m_network(new QNetworkAccessManager(&facade))
    , m_busy(std::make_unique<BusyRegistry>())
{
    // The network's first HTTPS request (the update check, as the window loads) finds TLS ready.
    TlsSetUp::start();
}

AppContext::~AppContext() = default;

QString AppContext::localizedText(const QString &polish, const QString &english) const
{
    return m_facade.localizedText(polish, english);
}

void AppContext::notifyUser(const QString &polish, const QString &english, const QString &type)
{
    m_facade.notifyUser(polish, english, type);
}

void AppContext::notifyCause(const QString &cause, const QString &polish, const QString &english, const QString &type)
{
    m_facade.notifyCause(cause, polish, english, type);
}

void AppContext::claimCause(const QString &cause)
{
    m_facade.claimCause(cause);
}

void AppContext::appendAuditLog(const QString &category, const QString &message)
{
    m_facade.appendAuditLog(category, message);
}

void AppContext::trackEvent(const QString &name, const QString &item)
{
    m_facade.trackEvent(name, item);
}

void AppContext::quitHoldEnded()
{
    m_facade.continueQuit();
}

void AppContext::addRecoveryStep(std::function<void()> step)
{
    m_recoverySteps.append(std::move(step));
}

void AppContext::runRecoverySteps()
{
    for (const auto &step : std::as_const(m_recoverySteps))
        step();
}

void AppContext::addSettingsLoader(std::function<void()> load)
{
    m_settingsLoaders.append(std::move(load));
}

void AppContext::addSettingsReset(std::function<void()> reset)
{
    m_settingsResets.append(std::move(reset));
}

void AppContext::loadFeatureSettings()
{
    for (const auto &load : std::as_const(m_settingsLoaders))
        load();
}

void AppContext::resetFeatureSettings()
{
    for (const auto &reset : std::as_const(m_settingsResets))
        reset();
}

void AppContext::addSettingSwitchHandler(std::function<void(const QString &key, bool on)> handler)
{
    m_settingSwitchHandlers.append(std::move(handler));
}

void AppContext::settingSwitched(const QString &key, bool on)
{
    for (const auto &handler : std::as_const(m_settingSwitchHandlers))
        handler(key, on);
}
