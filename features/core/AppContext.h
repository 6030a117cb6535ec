#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Backend;
class BusyRegistry;
class PlaybookEngine;
class QNetworkAccessManager;
class SettingsFile;

// The services that every feature's controller shares: the settings store, the playbook
// engine, the network, the busy registry, the start-up recovery steps, and the user-facing
// notices, audit log and usage events of the facade. A controller reaches another feature only
// through that feature's own small API, never through this object.
class AppContext
{
public:
    // settingsPath: the settings store's file, checked by the facade before it is opened.
    AppContext(Backend &facade, const QString &settingsPath);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    Backend &facade() { return m_facade; }
    PlaybookEngine &engine() { return *m_engine; }
    SettingsFile &settings() { return *m_settings; }
    QNetworkAccessManager &network() { return *m_network; }
    BusyRegistry &busy() { return *m_busy; }
    const BusyRegistry &busy() const { return *m_busy; }

    // A bilingual notice in the user's language, an audit-log line and a usage event.
    QString localizedText(const QString &polish, const QString &english) const;
    void notifyUser(const QString &polish, const QString &english, const QString &type);
    // An action's own message of the cause its change met, told once per action
    // (Backend::notifyCause).
    void notifyCause(const QString &cause, const QString &polish, const QString &english, const QString &type);
    // The cause is told by a message of the action's own that says more (Backend::claimCause).
    void claimCause(const QString &cause);
    void appendAuditLog(const QString &category, const QString &message);
    void trackEvent(const QString &name, const QString &item);

    // Work a feature added with BusyGate::QuitHold has ended: a quit that waited for it goes on.
    void quitHoldEnded();

    // What an earlier process left is settled once after the start, in the order the features
    // added their steps, when no work that holds `BusyGate::StartupSettling` runs.
    void addRecoveryStep(std::function<void()> step);
    void runRecoverySteps();

    // What the features keep in the settings store: loaded once the start-up defaults are
    // written, and put back when every setting returns to its default; in the order added.
    void addSettingsLoader(std::function<void()> load);
    void addSettingsReset(std::function<void()> reset);
    void loadFeatureSettings();
    void resetFeatureSettings();
    // The user switched a setting on or off; it is stored already.
    void addSettingSwitchHandler(std::function<void(const QString &key, bool on)> handler);
    void settingSwitched(const QString &key, bool on);

private:
    Backend &m_facade;
    std::unique_ptr<PlaybookEngine> m_engine;
    std::unique_ptr<SettingsFile> m_settings;
    QNetworkAccessManager *m_network = nullptr; // owned by the facade, as its child
    std::unique_ptr<BusyRegistry> m_busy;
    QList<std::function<void()>> m_recoverySteps;
    QList<std::function<void()>> m_settingsLoaders;
    QList<std::function<void()>> m_settingsResets;
    QList<std::function<void(const QString &, bool)>> m_settingSwitchHandlers;
};
