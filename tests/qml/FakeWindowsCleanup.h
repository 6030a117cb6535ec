#pragma once

#include "FakeService.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// A stand-in for the "windowsCleanup" root-context property in QML tests: the Disk Cleanup
// service's properties (writable here, notifying with the real signals), its methods recorded,
// and what scan, purge and purgeBlocker answer set by the test.
class FakeWindowsCleanup : public FakeService
{
    Q_OBJECT
    Q_PROPERTY(bool elevated MEMBER m_elevated NOTIFY stateChanged)
    Q_PROPERTY(QString volume MEMBER m_volume NOTIFY stateChanged)
    Q_PROPERTY(QVariantList items MEMBER m_items NOTIFY itemsChanged)
    Q_PROPERTY(QString phase MEMBER m_phase NOTIFY stateChanged)
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY stateChanged)
    Q_PROPERTY(bool scanning MEMBER m_scanning NOTIFY stateChanged)
    Q_PROPERTY(bool purging MEMBER m_purging NOTIFY stateChanged)
    Q_PROPERTY(bool purgeAlive MEMBER m_purgeAlive NOTIFY stateChanged)
    Q_PROPERTY(QStringList runIds MEMBER m_runIds NOTIFY stateChanged)
    Q_PROPERTY(bool cancelling MEMBER m_cancelling NOTIFY stateChanged)
    Q_PROPERTY(bool scanned MEMBER m_scanned NOTIFY stateChanged)
    Q_PROPERTY(QString statusCode MEMBER m_statusCode NOTIFY stateChanged)
    Q_PROPERTY(double progress MEMBER m_progress NOTIFY progressChanged)
    Q_PROPERTY(QString currentId MEMBER m_currentId NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap lastResult MEMBER m_lastResult NOTIFY stateChanged)
    Q_PROPERTY(bool collapsed MEMBER m_collapsed NOTIFY collapsedChanged)
    // Test control: what purgeBlocker answers.
    Q_PROPERTY(QString blocker MEMBER m_blocker)
    // Test control: the code purge refuses with (none when empty).
    Q_PROPERTY(QString refusal MEMBER m_refusal)

public:
    explicit FakeWindowsCleanup(QObject *parent = nullptr);

    Q_INVOKABLE bool scan();
    Q_INVOKABLE bool purge(const QStringList &ids, bool confirmed);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE QString purgeBlocker() const;
    // The service's own size texts.
    Q_INVOKABLE QString formatBytes(double bytes) const;
    Q_INVOKABLE double selectionBytes(const QStringList &ids) const;
    // Test helper: tells the interface that the state changed after a test wrote several fields.
    Q_INVOKABLE void publish();

signals:
    void itemsChanged();
    void stateChanged();
    void progressChanged();
    void purgeFinished();
    void collapsedChanged();

private:
    bool m_elevated = true;
    QString m_volume = QStringLiteral("C:");
    QVariantList m_items;
    QString m_phase = QStringLiteral("idle");
    bool m_busy = false;
    bool m_scanning = false;
    bool m_purging = false;
    bool m_purgeAlive = false;
    QStringList m_runIds;
    bool m_cancelling = false;
    bool m_scanned = false;
    QString m_statusCode;
    QString m_refusal;
    double m_progress = 0;
    QString m_currentId;
    QVariantMap m_lastResult;
    bool m_collapsed = false;
    QString m_blocker;
};
