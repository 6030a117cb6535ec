#pragma once

#include "platform/masking/IdentityMask.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The support bundle: one JSON file on the Desktop with what the program already holds (version,
// system, live figures, the tweak catalogue's state, the optimization log, the last disk health
// scan and network diagnostics, the last performance report and the last error). It is
// privacy-safe: only the documented keys of every copied entry, free text with secrets, product
// keys, tokens and e-mail addresses masked and the user's home folder, user name and sign-in
// domain, other accounts' sign-in names, account identifiers, the computer's name, MAC and IP
// addresses replaced, also where an address encodes them (IdentityMask); no settings,
// identities or detailed system information. What the program kept of a longer text ends before
// any item of these kinds, or word, its cut would have split (IdentityMask::safeHead).

struct SupportBundleInputs
{
    QDateTime nowUtc;
    QString appVersion;
    // What the platform tells of the running system.
    QString os;
    QString kernel;
    QString architecture;
    // Live statistics as the program holds them; the GPU temperature and latency only while fresh.
    double cpuUsage = 0.0;
    double ramUsage = 0.0;
    double ramTotalGb = 0.0;
    double ramUsedGb = 0.0;
    std::optional<double> gpuTemperatureC;
    std::optional<double> networkLatencyMs;
    bool playbookLoaded = false;
    int playbookTweakCount = 0;
    QVariantList optimizationLog;
    QVariantList diskHealth;
    QVariantList networkDiagnostics;
    QVariantMap lastPerformanceReport;
    QString lastError;
    MachineIdentity identity;
};

// The inputs' system facts and identity from the machine (readMachineIdentity).
void readSupportBundleMachineFacts(SupportBundleInputs *inputs);
// Free text as the bundle may hold it.
QString redactSupportText(const QString &text, const MachineIdentity &identity);
QJsonObject buildSupportBundle(const SupportBundleInputs &inputs);
// "Pacefire_Support_yyyyMMdd_HHmmss.json" of the local time.
QString supportBundleFileName(const QDateTime &localNow);
// Writes the bundle, indented, into the folder in one step (a save file): true once committed; a
// failure leaves no partial file and an earlier file of the same name as it was.
bool writeSupportBundle(const QString &folder, const QDateTime &localNow, const QJsonObject &bundle);
