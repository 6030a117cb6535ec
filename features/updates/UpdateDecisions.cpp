#include "features/updates/UpdateDecisions.h"

bool isRecordedPackageValid(const UpdatePackageRecord &record, const QString &latestVersion, const QString &manifestSha256,
                            bool fileExists)
{
    return !record.path.isEmpty() && record.version == latestVersion && record.sha256 == manifestSha256 && fileExists;
}

ManifestTakeOver decideManifestTakeOver(const ManifestTakeOverInputs &in)
{
    ManifestTakeOver out;
    out.updateAvailable = in.newer;
    out.updateRequired = in.newer && in.required;
    out.discardPackage = in.packageRecorded && !in.recordedPackageValid;
    if (in.newer) {
        out.reportAvailable = in.lastReportedUpdate != in.version;
        // A discarded package clears the pending flag, so a new download may be scheduled.
        const bool pending = in.actionPending && !out.discardPackage;
        const bool waitsForUser = in.version == in.failedVersion || in.version == in.declinedVersion;
        out.scheduleAutomaticDownload = in.autoUpdate && !pending && !in.downloading && !waitsForUser;
    }
    return out;
}

int automaticDownloadDelayMs(bool deferAutomaticTasks)
{
    return deferAutomaticTasks ? 300000 : 750;
}

AutomaticDownloadStep decideAutomaticDownload(const AutomaticDownloadInputs &in)
{
    if (in.deferredInstallPending || in.downloading)
        return AutomaticDownloadStep::KeepPending;
    if (!in.updateAvailable || in.userRequested || !in.autoUpdate)
        return AutomaticDownloadStep::Stop;
    return in.deferAutomaticTasks ? AutomaticDownloadStep::Hold : AutomaticDownloadStep::Download;
}

bool installAfterDownload(bool userRequested, bool autoUpdate)
{
    return userRequested || autoUpdate;
}

InstallStep decideInstall(const InstallInputs &in)
{
    if (in.userRequested) {
        if (in.systemChangeRunning || in.externalWorkRunning)
            return InstallStep::HoldQuietly;
    } else if (in.deferAutomaticTasks) {
        return InstallStep::HoldWithWarning;
    }
    return in.packageIsRecorded ? InstallStep::Run : InstallStep::Discard;
}

DeferredRetryStep decideDeferredRetry(const DeferredRetryInputs &in)
{
    if (in.downloading)
        return DeferredRetryStep::Nothing;
    if (in.packageValid && (in.userRequested || in.autoUpdate))
        return DeferredRetryStep::Install;
    return DeferredRetryStep::Discard;
}

PostUpdateCheck decidePostUpdateCheck(const QString &lastRunVersion, const QString &currentVersion,
                                      const std::optional<FailedInstall> &failure, const QString &reportedFailure)
{
    PostUpdateCheck out;
    out.reportUpdated = !lastRunVersion.isEmpty() && lastRunVersion != currentVersion;
    if (out.reportUpdated)
        out.previousVersion = lastRunVersion;
    if (failure) {
        out.reportFailedInstall = failure->attempt != reportedFailure;
        out.failureId = failure->attempt;
        out.failedVersion = failure->version;
    }
    out.storeLastRunVersion = currentVersion;
    return out;
}

UpdateNotice failedInstallNotice()
{
    return {QStringLiteral("install"), QStringLiteral("warning"),
            QStringLiteral("Poprzednia aktualizacja nie powiodła się i została cofnięta. Pacefire nie zainstaluje już tej wersji samodzielnie."),
            QStringLiteral("The previous update failed and was rolled back. Pacefire will not install that version again by itself.")};
}
