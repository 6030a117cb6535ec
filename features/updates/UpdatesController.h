#pragma once

#include "features/updates/UpdateDecisions.h"

#include <QObject>
#include <QString>

class AppContext;
class FeedbackSender;
class QTimer;
class QUrl;
class UpdateChecker;
class UpdateDownload;
class UsageAnalytics;
struct UpdateCheckResult;
struct UpdateDownloadResult;

// The vendor services behind the facade: usage analytics, the feedback prompt and its sending,
// and the update's check, download, installation and the check after an update. Owns their
// state, timers and requests; publishes through the facade's properties and signals. Every
// request goes to the one vendor address of the settings (features/updates/VendorEndpoint.h).
class UpdatesController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kUpdateCheckIntervalMs = 21600000; // six hours
    static constexpr int kDeferredInstallMs = 30000;
    static constexpr int kFeedbackCheckMs = 3000;
    static constexpr int kFeedbackStartupCheckMs = 90000;
    static constexpr int kInstallQuitDelayMs = 400;

    explicit UpdatesController(AppContext &context);
    ~UpdatesController() override;

    // At start, once the settings' defaults are written: takes over the stored analytics queue,
    // opens the session's analytics, counts the launch for the feedback prompt and makes the
    // check after an update.
    void startSession();

    // Usage analytics
    void trackEvent(const QString &name, const QString &item);
    void trackScreenView(int page);
    void scheduleAnalyticsFlush(int delayMs);
    // The setting "usageAnalytics" changed (already stored).
    void setAnalyticsEnabled(bool on);
    UsageAnalytics &analytics() { return *m_analytics; }

    // Update state, as the facade's properties publish it
    bool updateChecking() const { return m_updateChecking; }
    bool updateAvailable() const { return m_updateAvailable; }
    bool updateRequired() const { return m_updateRequired; }
    QString updateError() const { return m_updateError; }
    QString latestVersion() const { return m_latestVersion; }
    QString updateUrl() const { return m_updateUrl; }
    QString updateNotesPl() const { return m_updateNotesPl; }
    QString updateNotesEn() const { return m_updateNotesEn; }
    bool updateDownloading() const;
    bool updateActionPending() const { return m_updateActionPending; }
    bool updateUserRequested() const { return m_updateUserRequested; }
    const UpdatePackageRecord &downloadedPackage() const { return m_package; }

    void checkForUpdates();
    // Installs a valid recorded package, or downloads the manifest's.
    void downloadUpdate();
    // The user's request from the required-update overlay: through the busy gates, then the
    // download, and the installation whatever "autoUpdate" says.
    void downloadUpdateAndQuit();
    // Forgets the recorded package (its file too, unless a download is in flight).
    void cancelUpdateDownload();
    // "autoUpdate" was switched off: a package the user did not ask for is discarded.
    void autoUpdateSwitchedOff();
    void installUpdate(const QString &requestedPath);
    void retryDeferredUpdateInstall();
    // The check at the start after an update, made by startSession: it comes before any update
    // check can start an installation, and holds back the version whose installation failed.
    void checkPreviousUpdate();

    // Feedback
    bool feedbackSending() const;
    void sendFeedback(int rating, const QString &message, const QString &signature);
    void feedbackPromptAnswered(const QString &action);
    void feedbackUiReady();
    void openTrustpilotReview();
    // Something went well: the prompt rules run 3 s later (again from the start when it runs).
    void startFeedbackCheck();
    void evaluateFeedbackPrompt(bool fromStartup);

    // For tests
    QTimer *feedbackTimer() const { return m_feedbackTimer; }
    QTimer *deferredInstallTimer() const { return m_deferredInstallTimer; }
    QTimer *automaticDownloadTimer() const { return m_automaticDownloadTimer; }
    UpdateDownload &download() { return *m_download; }

private:
    void handleCheckResult(const UpdateCheckResult &result);
    void handleDownloadResult(const UpdateDownloadResult &result);
    void scheduleAutomaticUpdateDownload();
    void runAutomaticUpdateDownload();
    bool downloadedUpdateValid() const;
    void reportUpdateFailure(const QString &reason, const QString &polish, const QString &english);
    bool autoUpdate() const;
    bool english() const;
    QUrl vendorBase() const;
    // Whether anything runs that a feedback prompt must not interrupt.
    bool workRunning() const;

    AppContext &m_context;
    UsageAnalytics *m_analytics = nullptr;
    FeedbackSender *m_feedback = nullptr;
    UpdateChecker *m_checker = nullptr;
    UpdateDownload *m_download = nullptr;

    QTimer *m_updateCheckTimer = nullptr;
    QTimer *m_deferredInstallTimer = nullptr;
    QTimer *m_automaticDownloadTimer = nullptr;
    QTimer *m_feedbackTimer = nullptr;

    bool m_updateChecking = false;
    bool m_updateAvailable = false;
    bool m_updateRequired = false;
    QString m_updateError;
    QString m_latestVersion;
    QString m_updateUrl;
    QString m_updateSha256;
    QString m_updateNotesPl;
    QString m_updateNotesEn;
    UpdatePackageRecord m_package;
    bool m_updateActionPending = false;
    bool m_updateUserRequested = false;
    // The version the installer's error log names: installed only when the user asks.
    QString m_failedUpdateVersion;
    bool m_feedbackUiReadySeen = false;
};
