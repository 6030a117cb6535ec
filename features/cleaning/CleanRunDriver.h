#pragma once

#include "features/cleaning/CleanItemResult.h"
#include "features/cleaning/CleanItemWorker.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;
template <typename T>
class QFutureWatcher;

// What a clean run needs of the rest of the program. Every hook may be left empty: an empty
// check answers false, an empty action does nothing.
struct CleanRunHost
{
    // Posts the bilingual warning of another component changing the system and answers true when
    // one does (a page request is then refused).
    std::function<bool()> warnIfExternalWorkRunning;
    // The same test without a warning, for the scheduler.
    std::function<bool()> externalWorkRunning;
    std::function<bool()> gameOrFullScreenAppActive;
    std::function<bool()> elevated; // the process token's elevation, read at each run start
    std::function<void(const QString &category, const QString &message)> appendAuditLog;
    std::function<void(const QString &event, const QString &item)> trackEvent;

    // The end of a run.
    std::function<bool()> english; // the summary in English, else Polish
    std::function<QString(double mb)> formatSize;
    std::function<QString(const QString &localFolder)> shownFolder; // the folder as the user knows it
    std::function<bool()> shaderResetSuggested;
    std::function<void()> dismissShaderResetSuggestion;
    std::function<void()> startFeedbackPrompt;
    std::function<void()> requestSizeScan; // starts the size scan, or queues one more after the running one

    // Cleans one item on a pool thread; cleanOneItem unless a test stands in for it.
    std::function<CleanItemResult(const QString &name, const CleanRunContext &context)> cleanItem = cleanOneItem;
    std::chrono::milliseconds stepInterval{200};
};

// A clean run: takes a request from the cleaning page or the scheduler, holds a selection with
// the Downloads folder for the user's confirmation, cleans the items one at a time on the global
// thread pool, gathers their totals, notes, audit lines and usage events, lets the user cancel,
// and ends in one summary notification. Lives on the GUI thread; only the item task runs off it.
class CleanRunDriver : public QObject
{
    Q_OBJECT

public:
    explicit CleanRunDriver(CleanRunHost host, QObject *parent = nullptr);
    // Cancels the item in flight and waits for it: its task may still be deleting files.
    ~CleanRunDriver() override;

    // The page's request: names and checked flags paired by position.
    void cleanSystemChecked(const QVariantList &items, const QVariantList &checked);
    // True when the run started or now waits for the Downloads confirmation.
    bool requestClean(const QStringList &names, bool scheduled);
    void startClean(); // the user confirmed the waiting run
    void cancelPendingClean(); // the user declined it
    void cancelCleaning();
    // The program quits: the item in flight stops at its next check and no further item starts.
    // The run is left as it stands: no summary goes out while the program goes away.
    void stopForQuit();

    bool cleanWorking() const { return m_working; }
    bool cleanCancelling() const { return m_cancelling; }
    bool cleanPending() const { return m_pending; }
    bool cleanScheduledRun() const { return m_scheduledRun; }
    double cleanedMb() const { return m_cleanedMb; }
    double cleanTrashedMb() const { return m_trashedMb; }
    double cleanProgress() const;
    QVariantList cleanNotes() const { return m_notes; }
    QString currentCleaningItem() const { return m_currentItem; }
    QStringList cleanQueue() const { return m_queue; }
    bool itemInFlight() const { return m_watcher != nullptr; }

signals:
    void cleanWorkingChanged();
    void cleanedMbChanged();
    void cleanProgressChanged();
    void currentCleaningItemChanged();
    void cleanStep(int index, bool done);
    void confirmCleanDownloadsRequested(const QVariantList &items, const QVariantList &checked);
    // "clean_nothing_selected" or the run's summary sentence; type "warning" or "success".
    // fullFolders: the local folders whose full disk the summary tells.
    void notificationReady(const QString &message, const QString &type, const QStringList &fullFolders);

private:
    // Tests put the run in a state without the work behind it.
    friend class CleaningTestAccess;

    void beginClean();
    void onCleanStep();
    void handleItemResult(QFutureWatcher<CleanItemResult> *watcher, int index, const QString &name, int runId);
    void finishCleaning(bool cancelled);

    CleanRunHost m_host;
    QStringList m_queue;
    bool m_pending = false;
    bool m_scheduledRun = false;
    bool m_working = false;
    bool m_cancelling = false;
    bool m_quitting = false;
    int m_nextIndex = 0;
    int m_doneCount = 0;
    int m_runId = 0;
    bool m_elevated = false;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QFutureWatcher<CleanItemResult> *m_watcher = nullptr;
    QTimer *m_stepTimer = nullptr;
    double m_cleanedMb = 0;
    double m_trashedMb = 0;
    QVariantList m_notes;
    QString m_currentItem;
};
