#pragma once

#include "features/updates/UpdateFiles.h"
#include "features/updates/UpdateNotice.h"

#include <QString>

#include <optional>

// The update's decisions, each a pure function of what the caller gathered: what a valid
// manifest changes, when the automatic download runs, whether an installation waits, what the
// deferred retry does, and what the start after an update reports.

// The record of a downloaded and verified package.
struct UpdatePackageRecord
{
    QString path;
    QString sha256;
    QString version;
};

// The record names a package and it is still the one the manifest offers: same version, same
// digest, and its file is there.
bool isRecordedPackageValid(const UpdatePackageRecord &record, const QString &latestVersion, const QString &manifestSha256,
                            bool fileExists);

// What a valid manifest changes, once its fields are taken over.
struct ManifestTakeOverInputs
{
    bool newer = false;
    bool required = false;
    QString version;
    QString lastReportedUpdate; // setting "lastReportedUpdate"
    bool packageRecorded = false;
    bool recordedPackageValid = false; // isRecordedPackageValid against the new manifest
    bool autoUpdate = true;
    bool actionPending = false;
    bool downloading = false;
    // The version whose installation failed and was rolled back: not installed again unasked,
    // or the program would quit for the same failing installer at every start.
    QString failedVersion;
    // The version whose elevation prompt the user declined: that answer is the user's, so the
    // version waits for the user's own request as a failed one does.
    QString declinedVersion;
};
struct ManifestTakeOver
{
    bool updateAvailable = false;
    bool updateRequired = false;
    bool discardPackage = false; // cancel the recorded package, which no longer matches
    bool reportAvailable = false; // store the version as "lastReportedUpdate", then track "update_available"
    bool scheduleAutomaticDownload = false;
};
ManifestTakeOver decideManifestTakeOver(const ManifestTakeOverInputs &in);

// The automatic download's timer: 300 000 ms while automatic tasks must wait, else 750 ms.
int automaticDownloadDelayMs(bool deferAutomaticTasks);

struct AutomaticDownloadInputs
{
    bool deferredInstallPending = false; // the deferred-install timer runs
    bool downloading = false;
    bool updateAvailable = false;
    bool userRequested = false;
    bool autoUpdate = true;
    bool deferAutomaticTasks = false;
};
enum class AutomaticDownloadStep {
    KeepPending, // return at once; the pending flag stays set
    Stop, // clear the pending flag, nothing to do
    Download, // clear the pending flag and download
    Hold, // clear the pending flag, warn that tasks are held, and schedule again
};
AutomaticDownloadStep decideAutomaticDownload(const AutomaticDownloadInputs &in);

// A verified package: installed when the user asked for it or automatic updates are on,
// otherwise discarded.
bool installAfterDownload(bool userRequested, bool autoUpdate);

struct InstallInputs
{
    bool userRequested = false;
    bool systemChangeRunning = false;
    bool externalWorkRunning = false;
    bool deferAutomaticTasks = false;
    bool packageIsRecorded = false; // the path is the recorded one and its digest is known
};
enum class InstallStep {
    HoldQuietly, // the user's installation waits for a system change, without a message
    HoldWithWarning, // an automatic one waits while automatic tasks are held
    Discard, // not the recorded package: cancel it
    Run,
};
InstallStep decideInstall(const InstallInputs &in);

struct DeferredRetryInputs
{
    bool downloading = false;
    bool packageValid = false;
    bool userRequested = false;
    bool autoUpdate = true;
};
enum class DeferredRetryStep { Nothing, Install, Discard };
DeferredRetryStep decideDeferredRetry(const DeferredRetryInputs &in);

// The check at the start after an update, made before the first update check can lead to an
// installation.
struct PostUpdateCheck
{
    bool reportUpdated = false; // track "app_updated" with the previous version as its item
    QString previousVersion;
    // Track "update_failed" "install", warn, and store failureId as the failure told.
    bool reportFailedInstall = false;
    QString failureId;
    QString failedVersion; // not installed again automatically while the log names it
    QString storeLastRunVersion; // always the running version
};
// failure: what the installer's error log says, when there is one; reportedFailure: the setting
// "lastReportedUpdateFailure", the attempt whose failure was told already.
PostUpdateCheck decidePostUpdateCheck(const QString &lastRunVersion, const QString &currentVersion,
                                      const std::optional<FailedInstall> &failure, const QString &reportedFailure);
// The warning of a rolled-back installation.
UpdateNotice failedInstallNotice();
