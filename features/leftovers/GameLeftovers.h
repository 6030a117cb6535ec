#pragma once

#include "features/leftovers/LeftoverEntry.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>

class QThread;

namespace SteamLeftovers {
struct ScanResult;
}

// Leftovers of uninstalled Steam games: found, named and grouped by a scan, removed on the user's
// confirmation (install folders only to the Recycle Bin, the rest for good through the safe
// delete). Lives on the GUI thread; each scan and each clean runs on a low-priority thread of
// its own, one at a time, and hands its progress and result back as queued calls.
class GameLeftovers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool scanned READ scanned NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantMap lastResult READ lastResult NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit GameLeftovers(QObject *parent = nullptr);
    // Cancels a running scan or clean and waits for its thread to end.
    ~GameLeftovers() override;

    // An empty check counts as "no".
    void setGameActiveCheck(std::function<bool()> check);
    void setOtherWorkCheck(std::function<bool()> check);

    QString state() const { return m_state; }
    bool busy() const { return m_worker != nullptr; }
    bool workerRunning() const { return busy(); }
    bool scanned() const { return m_scanned; }
    QVariantList groups() const { return m_groups; }
    QVariantMap summary() const { return m_summary; }
    QVariantMap lastResult() const { return m_lastResult; }
    double progress() const { return m_progress; }

    Q_INVOKABLE void scan();
    // Removes the entries whose path is one of ids. Returns "busy", "gameRunning", "nothing",
    // "confirmFolders" (an install folder selected without foldersConfirmed) or "steamRunning",
    // or an empty text when the clean run has started.
    Q_INVOKABLE QString clean(const QStringList &ids, bool foldersConfirmed = false);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE bool steamRunning() const;
    // Shows a leftover in Explorer: a file selected in its folder, a folder opened.
    Q_INVOKABLE bool openFolder(const QString &id);
    Q_INVOKABLE bool openStorePage(int appid);
    Q_INVOKABLE void dismissResult();

signals:
    void changed();
    void progressChanged();

private:
    void startWorker(std::function<void()> job, const QString &state);
    void postProgress(double value);
    void updateProgress(double value);
    void deliverScan(const SteamLeftovers::ScanResult &result);
    void deliverClean(const QVariantMap &outcome);
    void onWorkerFinished();

    std::function<bool()> m_gameActive;
    std::function<bool()> m_otherWork;
    QThread *m_worker = nullptr;
    std::atomic<bool> m_cancel{false};
    QString m_state = QStringLiteral("idle");
    bool m_scanned = false;
    bool m_rescanAfterClean = false;
    QList<SteamLeftovers::Entry> m_entries;
    QVariantList m_groups;
    QVariantMap m_summary;
    QVariantMap m_lastResult;
    double m_progress = 0;
};
