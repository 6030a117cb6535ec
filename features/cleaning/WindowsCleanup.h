#pragma once

#include "features/cleaning/WindowsCleanupConfig.h"
#include "platform/statefile/SettingsFile.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

// Windows' own Disk Cleanup handlers that the program's cleaning does not already cover: a scan
// asks each how much it could free, a purge lets the chosen ones free it. Runs go on a worker
// thread of their own and each handler on a thread of its own; this object lives on the GUI
// thread and only applies what they post. It reports codes, never texts.
class WindowsCleanup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool elevated READ elevated CONSTANT)
    Q_PROPERTY(QString volume READ volume CONSTANT)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY stateChanged)
    Q_PROPERTY(bool purging READ purging NOTIFY stateChanged)
    Q_PROPERTY(bool purgeAlive READ purgeAlive NOTIFY stateChanged)
    Q_PROPERTY(QStringList runIds READ runIds NOTIFY stateChanged)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY stateChanged)
    Q_PROPERTY(bool scanned READ scanned NOTIFY stateChanged)
    Q_PROPERTY(QString statusCode READ statusCode NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString currentId READ currentId NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap lastResult READ lastResult NOTIFY stateChanged)
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)

public:
    enum Phase : qint32 { Idle = 0, Scanning = 1, Scanned = 2, Purging = 3, Purged = 4 };

    // One offered handler.
    struct Item
    {
        QString key; // its subkey under VolumeCaches, "Previous Installations"
        QString id; // the program's id, "previousInstallations"
        QString icon;
        qint32 risk = 0; // 0 safe, 1 caution, 2 danger
        QString state = QStringLiteral("pending");
        QString lastScanState;
        qint64 bytes = -1; // -1: no value
        qint64 freedBytes = -1;
        qint64 reportedBytes = -1;
        double fraction = -1.0;
    };

    // What the service shares with its worker and handler threads, and one scan or purge run.
    struct Shared;
    struct Run;

    explicit WindowsCleanup(QObject *parent = nullptr);
    // With other time limits (tests scale them down) or another way to start threads.
    explicit WindowsCleanup(const WindowsCleanupConfig &config, QObject *parent = nullptr);
    ~WindowsCleanup() override;

    // Why a purge may not start now: "game", "cleaning", "windowsTools", "systemChange" or empty.
    void setBlockerCheck(std::function<QString()> check);

    bool elevated() const { return m_elevated; }
    QString volume() const { return m_volume; }
    QVariantList items() const;
    QString phase() const;
    bool busy() const { return m_phase == Scanning || m_phase == Purging; }
    bool scanning() const { return m_phase == Scanning; }
    bool purging() const { return m_phase == Purging; }
    // A purge runs, or a handler that a purge gave up on at its time limit still works.
    bool purgeAlive() const;
    QStringList runIds() const { return m_runIds; }
    bool cancelling() const { return m_cancelling; }
    bool scanned() const { return m_scanned; }
    QString statusCode() const { return m_statusCode; }
    double progress() const { return m_progress; }
    QString currentId() const { return m_currentId; }
    QVariantMap lastResult() const { return m_lastResult; }
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    Q_INVOKABLE bool scan();
    Q_INVOKABLE bool purge(const QStringList &ids, bool confirmed);
    Q_INVOKABLE bool purge(const QStringList &ids);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE QString purgeBlocker() const;
    Q_INVOKABLE QString formatBytes(double bytes) const;
    Q_INVOKABLE double selectionBytes(const QStringList &ids) const;

signals:
    void itemsChanged();
    void stateChanged();
    void progressChanged();
    void purgeFinished();
    void collapsedChanged();

private:
    void refuse(const QString &code);
    void startWorker(bool purge, const QStringList &ids);
    // What the worker and handler threads post, applied here on the GUI thread.
    void applyJobProgress(qint32 generation, qint32 index, qint32 count, const QString &id);
    void applyItemUpdate(qint32 generation, const QString &id, const QString &state, qint64 bytes, qint64 freedBytes,
                         qint64 reportedBytes, double fraction);
    void finishRun(qint32 generation, bool purge, bool cancelled, qint64 measuredBytes);
    // The items changed: told once for all the updates that reach the GUI thread together.
    void itemsChangedSoon();
    void onAbandonedPurgeEnded();
    int abandonedPurges() const;

    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<Run> m_run;
    std::function<QString()> m_blocker;
    Phase m_phase = Idle;
    bool m_cancelling = false;
    bool m_scanned = false;
    QList<Item> m_items;
    QStringList m_runIds;
    QString m_volume;
    QString m_statusCode;
    QString m_currentId;
    QVariantMap m_lastResult;
    double m_progress = 0;
    qint32 m_runGeneration = 0;
    bool m_elevated = false;
    bool m_collapsed = false;
    bool m_rescanPending = false;
    bool m_itemsChangePending = false;
    WindowsCleanupConfig m_config;
    // Held for the service's life: a settings object that goes out of scope writes out what
    // every other one in the process has pending for the same file.
    SettingsFile m_settings;
};

// The result map of a purge from the items as the run left them: each distinct id of the run
// whose item ended in a purge outcome is counted once, in the run's order.
QVariantMap purgeResultMap(const QList<WindowsCleanup::Item> &items, const QStringList &runIds, qint64 measuredBytes,
                           bool wasCancelled, bool stillRunning);
