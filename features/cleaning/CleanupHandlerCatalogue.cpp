#include "features/cleaning/CleanupHandlerCatalogue.h"

#include "features/core/AppPaths.h"

#include <QDir>
#include <QSet>

const QList<KnownHandler> &knownHandlers()
{
    static const QList<KnownHandler> table = {
        {QStringLiteral("Previous Installations"), QStringLiteral("previousInstallations"), QStringLiteral("restore"), 2},
        {QStringLiteral("Temporary Setup Files"), QStringLiteral("tempSetup"), QStringLiteral("update"), 0},
        {QStringLiteral("Upgrade Discarded Files"), QStringLiteral("upgradeDiscarded"), QStringLiteral("folder"), 1},
        {QStringLiteral("Windows ESD installation files"), QStringLiteral("esdFiles"), QStringLiteral("disk"), 2},
        {QStringLiteral("Device Driver Packages"), QStringLiteral("driverPackages"), QStringLiteral("chip"), 2},
        {QStringLiteral("System error memory dump files"), QStringLiteral("memoryDump"), QStringLiteral("warning"), 0},
        {QStringLiteral("Windows Upgrade Log Files"), QStringLiteral("upgradeLogs"), QStringLiteral("list"), 0},
        {QStringLiteral("Setup Log Files"), QStringLiteral("setupLogs"), QStringLiteral("list"), 0},
        {QStringLiteral("Windows Reset Log Files"), QStringLiteral("resetLogs"), QStringLiteral("description"), 0},
        {QStringLiteral("Old ChkDsk Files"), QStringLiteral("chkdsk"), QStringLiteral("file"), 0},
        {QStringLiteral("Language Pack"), QStringLiteral("languagePack"), QStringLiteral("info"), 1},
        {QStringLiteral("Feedback Hub Archive log files"), QStringLiteral("feedbackHub"), QStringLiteral("chat"), 0},
        {QStringLiteral("Diagnostic Data Viewer database files"), QStringLiteral("diagnosticData"), QStringLiteral("telemetry"), 0},
        {QStringLiteral("RetailDemo Offline Content"), QStringLiteral("retailDemo"), QStringLiteral("monitor"), 0},
    };
    return table;
}

void addHandlerExclusion(QHash<QString, QString> &exclusions, const char *key, const char *coveringItem)
{
    exclusions.insert(QString::fromLatin1(key).toLower(), QString::fromUtf8(coveringItem));
}

const QHash<QString, QString> &coveredHandlers()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        addHandlerExclusion(t, "Temporary Files", "Pliki tymczasowe");
        addHandlerExclusion(t, "Thumbnail Cache", "Pamięć miniatur");
        addHandlerExclusion(t, "Recycle Bin", "Kosz");
        addHandlerExclusion(t, "DownloadsFolder", "Folder Pobrane");
        addHandlerExclusion(t, "Internet Cache Files", "Cache przeglądarek");
        addHandlerExclusion(t, "D3D Shader Cache", "Shader Cache DirectX");
        addHandlerExclusion(t, "Delivery Optimization Files", "Cache Delivery Optimization");
        addHandlerExclusion(t, "Windows Defender", "Logi Windows Defender");
        addHandlerExclusion(t, "Windows Error Reporting Files", "Raporty błędów");
        addHandlerExclusion(t, "System error minidump files", "Crash dumpy");
        addHandlerExclusion(t, "Update Cleanup", "dism");
        return t;
    }();
    return table;
}

QList<KnownHandler> listCleanupHandlers(const QStringList &installedNames)
{
    QSet<QString> installed;
    for (const QString &name : installedNames)
        installed.insert(name.trimmed().toLower());
    QList<KnownHandler> offered;
    for (const KnownHandler &handler : knownHandlers()) {
        const QString key = handler.key.trimmed().toLower();
        if (!installed.contains(key) || key == QLatin1String("user file versions") || coveredHandlers().contains(key))
            continue;
        offered.append(handler);
    }
    return offered;
}

bool isSelectableState(const QString &state)
{
    return state == QLatin1String("ready") || state == QLatin1String("unknown");
}

bool isScanOutcomeState(const QString &state)
{
    static const QSet<QString> outcomes = {
        QStringLiteral("ready"),  QStringLiteral("unknown"),   QStringLiteral("empty"),   QStringLiteral("needsAdmin"),
        QStringLiteral("failed"), QStringLiteral("cancelled"), QStringLiteral("timeout"),
    };
    return outcomes.contains(state);
}

QString windowsCleanupSettingsPath()
{
    return QDir(appDataDir()).filePath(QStringLiteral("settings.ini"));
}
