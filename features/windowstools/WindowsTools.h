#pragma once

#include "features/windowstools/AutoPinFlow.h"
#include "features/windowstools/DisplayJournal.h"
#include "features/windowstools/StartMenuShortcut.h"
#include "platform/Graphics.h"
#include "platform/statefile/StateFile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QProcess;
class QTimer;

namespace platform {
class ProcessOutput;
}

// The Windows tools: a fixed set of Windows settings changed through the embedded PowerShell
// script (one action per hidden process, backed up before the first change and undoable), the
// effective power mode, the gaming-related Windows settings, the display refresh-rate trial, the
// taskbar pin and the links to Windows settings, launcher and driver pages. Lives on the GUI
// thread; its only concurrency is the script process and the power-mode notification.
class WindowsTools : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool mutating READ mutating NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusCode READ statusCode NOTIFY changed)
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY changed)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString statusAction READ statusAction NOTIFY changed)
    Q_PROPERTY(QVariantList statusItems READ statusItems NOTIFY changed)
    Q_PROPERTY(QVariantMap inventory READ inventory NOTIFY changed)
    Q_PROPERTY(bool afterInstall READ afterInstall CONSTANT)
    Q_PROPERTY(bool pinTipVisible READ pinTipVisible NOTIFY changed)
    Q_PROPERTY(QString pinState READ pinState NOTIFY changed)
    Q_PROPERTY(bool pinBusy READ pinBusy NOTIFY changed)
    Q_PROPERTY(QVariantMap gaming READ gaming NOTIFY gamingChanged)
    Q_PROPERTY(QString powerMode READ powerMode NOTIFY powerModeChanged)
    Q_PROPERTY(QVariantList displays READ displays NOTIFY displaysChanged)
    Q_PROPERTY(bool refreshPending READ refreshPending NOTIFY displaysChanged)
    Q_PROPERTY(int refreshCountdown READ refreshCountdown NOTIFY refreshCountdownChanged)
    Q_PROPERTY(QVariantMap refreshTrial READ refreshTrial NOTIFY displaysChanged)

public:
    // otherWork: whether another part of the program changes the system, runs a game session or
    // a cleaning; while it holds, changing script actions and display actions are refused.
    explicit WindowsTools(std::function<bool()> otherWork, QObject *parent = nullptr);
    ~WindowsTools() override;

    // The game-active check: the display actions refuse and the automatic pin waits while it
    // holds. Until set, no game is ever active.
    void setGameActiveCheck(std::function<bool()> check);
    // Who is told of a display journal or a setting's backup that could not be read (it is kept
    // aside) or of a journal that could not be saved. Until set, nobody is.
    void setStateFileReporter(StateFileReporter reporter) { m_stateFileReporter = std::move(reporter); }

    // A script process runs.
    bool busy() const;
    // The running script action changes the system (any action but "scan" and "driverCheck").
    bool mutating() const;
    QString status() const;
    QString statusCode() const { return m_statusCode; }
    QString statusDetail() const { return m_statusDetail; }
    QString statusKind() const { return m_statusKind; }
    QString statusAction() const { return m_statusAction; }
    QVariantList statusItems() const { return m_statusItems; }
    QVariantMap inventory() const { return m_inventory; }
    bool afterInstall() const { return m_afterInstall; }
    bool pinTipVisible() const;
    QString pinState() const;
    bool pinBusy() const { return m_pinFlow.busy; }
    QVariantMap gaming() const { return m_gaming; }
    QString powerMode() const { return m_powerMode; }
    QVariantList displays() const { return m_displays; }
    bool refreshPending() const;
    int refreshCountdown() const { return m_refreshCountdown; }
    QVariantMap refreshTrial() const;
    // The watchdog killed the current script process.
    bool timedOut() const { return m_timedOut; }

    Q_INVOKABLE void scan();
    // Starts a whitelisted script action; true when its process started and is still the
    // current one. Changing actions need confirmed.
    Q_INVOKABLE bool run(const QString &action, bool confirmed = false);
    Q_INVOKABLE void open(const QString &destination);
    Q_INVOKABLE QString statusText(const QString &language) const;
    Q_INVOKABLE void refreshGaming();
    Q_INVOKABLE void refreshDisplays();
    Q_INVOKABLE void applyBestRefresh(const QString &device, bool confirmed = false);
    Q_INVOKABLE void keepRefresh();
    Q_INVOKABLE void revertRefresh();
    Q_INVOKABLE void restoreRefresh(const QString &device);
    Q_INVOKABLE void dismissPinTip();
    Q_INVOKABLE void refreshPinState();
    Q_INVOKABLE void requestPin();
    Q_INVOKABLE bool autoPinIfElevated();

    // Stores the status of a request and emits changed once; rows of an earlier undo answer go.
    void setStatus(const QString &code, const QString &detail, const QString &kind, const QString &action);

    // The pin flow's ways out of itself, bound to this object.
    PinHooks pinHooks();

    // The watchdog's limits for the read-only actions (60 s for "scan", 180 s for
    // "driverCheck"); tests shorten them.
    void setWatchdogLimits(int scanMs, int driverCheckMs);
    // How long Windows' answers to the pin probe and request are polled (120 s); tests shorten it.
    void setPinPollLimit(AsyncPollLimit limit) { m_pinPollLimit = limit; }

signals:
    void changed();
    void gamingChanged();
    void powerModeChanged();
    void displaysChanged();
    void refreshCountdownChanged();
    // A refresh-rate trial ended ("display.kept", "display.keepFailed", "display.reverted",
    // "display.revertFailed", "display.changed") or was undone at start-up
    // ("display.revertedAtStartup", "display.revertFailed"), with the rate it left.
    void refreshFinished(const QString &code, int hz);

private slots:
    void applyPowerMode(int mode);

private:
    // Script runner.
    bool start(const QString &action);
    void onScriptFinished(QProcess *process, platform::ProcessOutput *output, const QString &action, bool startFailed);
    // The backups an undo found damaged are kept aside and told of.
    void keepDamagedBackupsAside(const QString &code, const QString &detail, const QVariantList &items);
    // At the start (once, before the first script runs): every backup the script could not read
    // (a folder, too large, not one JSON object) is kept aside and told of then, not first when
    // its undo is asked for.
    void keepUnreadableBackupsAside();

    // Refresh-rate trial.
    // The display's journal at path. A file that is not that display's valid journal (damaged,
    // another display's, a folder, a pipe, unreadable) is kept aside and reported: Damaged.
    StateFile::ReadStatus loadJournal(const QString &path, DisplayJournal *record);
    // Writes the journal; a failure is reported, as what it held (the rate a kept trial can
    // bring back) is then lost.
    bool saveJournal(const QString &path, const DisplayJournal &record);
    // A journal that could not be read at start-up: a display whose trial may have run
    // unconfirmed goes back to the mode Windows stored for it.
    void settleUnreadableJournal(const QString &path, const QList<DisplayInfo> &displays);
    void onRefreshTick();
    void revertDisplayJournalsAtStartup();
    QString revertToJournal(const DisplayJournal &record, platform::DisplayModeChange change, const QString &successCode);
    void restorePreviousJournal();
    void finishRefresh(const QString &code, int hz);
    void setDisplayError(const QString &code, const QString &detail);
    // Why a display may not change now: "gameActive", "otherWork", "otherUser", or empty.
    QString displayBlocker() const;

    // Power mode.
    void registerPowerMode();
    void unregisterPowerMode();
    static void powerModeCallback(int mode, void *context);

    std::function<bool()> m_otherWork;
    std::function<bool()> m_gameActive;
    StateFileReporter m_stateFileReporter;
    QPointer<QProcess> m_process;
    QString m_action;
    QString m_statusCode;
    QString m_statusDetail;
    QString m_statusKind;
    QString m_statusAction;
    QString m_powerMode = QStringLiteral("unknown");
    QVariantList m_statusItems;
    QVariantList m_displays;
    QVariantMap m_inventory;
    QVariantMap m_gaming;
    bool m_timedOut = false;
    int m_scanTimeoutMs = 60000;
    int m_driverCheckTimeoutMs = 180000;
    bool m_afterInstall = false;
    // The backups were read at the start (before the first script, which may write them).
    bool m_backupsChecked = false;
    bool m_pinTipAllowed = false;
    AutoPinFlow m_pinFlow;
    AsyncPollLimit m_pinPollLimit;

    QTimer *m_refreshTimer = nullptr;
    int m_refreshCountdown = 0;
    DisplayJournal m_trial;
    DisplayJournal m_previousJournal;
    bool m_restorePrevious = false;

    void *m_powerModeHandle = nullptr;
    bool m_powerModeUnregister = false;
};
