#include "features/booster/GameScan.h"

#include "features/booster/ProcessTimeout.h"
#include "features/core/ProcessRunner.h"
#include "features/core/ScriptText.h"
#include "features/leftovers/LeftoverPath.h"
#include "features/leftovers/SteamLibraries.h"
#include "platform/Machine.h"
#include "platform/ProcessOutput.h"
#include "platform/Registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtConcurrent>

namespace {

QString steamRegistryPath(platform::RegHive hive, const QString &key, const QString &name)
{
    platform::RegValue value;
    if (platform::registry().queryValue(hive, key, name, &value) != 0
        || (value.type != platform::RegType::Sz && value.type != platform::RegType::ExpandSz))
        return {};
    return value.toString().trimmed();
}

} // namespace

QString gameScanScript()
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/booster/game-scan.ps1"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

QStringList gameScanSteamLibraries()
{
    if (!platform::Machine::isInstalled())
        return {};
    using platform::RegHive;
    QString root = steamRegistryPath(RegHive::CurrentUser, QStringLiteral("Software\\Valve\\Steam"), QStringLiteral("SteamPath"));
    if (root.isEmpty())
        root = steamRegistryPath(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\WOW6432Node\\Valve\\Steam"), QStringLiteral("InstallPath"));
    if (root.isEmpty())
        root = steamRegistryPath(RegHive::LocalMachine, QStringLiteral("SOFTWARE\\Valve\\Steam"), QStringLiteral("InstallPath"));
    if (root.isEmpty())
        return {};
    // A library list that cannot be read still leaves Steam's own folder.
    QList<SteamLibrary> libraries;
    readSteamLibraries(cleanSteamPath(root), libraries);
    QStringList paths;
    for (const SteamLibrary &library : std::as_const(libraries))
        paths.append(nativeSteamPath(library.path));
    return paths;
}

QString gameScanCommand(const QStringList &steamLibraries)
{
    QStringList quoted;
    for (const QString &library : steamLibraries)
        quoted.append(QLatin1Char('\'') + escapePowerShellSingleQuoted(library) + QLatin1Char('\''));
    return QStringLiteral("$steamLibraries = @(") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')') + gameScanScript();
}

std::optional<QVariantList> parseGameScanOutput(const QString &output, const std::function<bool(const QString &)> &isNeverGame)
{
    static const QRegularExpression uninstaller(QStringLiteral("(uninstall|unins[0-9]*|uninstaller|deinstalator|odinstaluj)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = output.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QJsonValue document = parseScriptJson(trimmed.toUtf8(), {QStringLiteral("exePath"), QStringLiteral("installPath")});
    if (document.isUndefined())
        return std::nullopt;
    QJsonArray elements;
    if (document.isArray())
        elements = document.toArray();
    else
        elements.append(document.toObject());

    const auto text = [](const QJsonObject &o, const char *key) {
        const QJsonValue value = o.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    QVariantList games;
    for (const QJsonValue &element : std::as_const(elements)) {
        const QJsonObject o = element.toObject();
        const QString name = text(o, "name").trimmed();
        if (name.isEmpty() || uninstaller.match(name).hasMatch())
            continue;
        const QJsonValue color = o.value(QStringLiteral("coverColor"));
        const QString exe = text(o, "exe");
        const bool launcher = isNeverGame(exe);
        games.append(QVariantMap{{QStringLiteral("name"), name},
                                 {QStringLiteral("platform"), text(o, "platform")},
                                 {QStringLiteral("coverColor"), color.isString() ? color.toString() : QStringLiteral("#2a2a2a")},
                                 {QStringLiteral("exe"), launcher ? QString() : exe},
                                 {QStringLiteral("exePath"), launcher ? QString() : text(o, "exePath")},
                                 {QStringLiteral("installPath"), text(o, "installPath")}});
    }
    return games;
}

StateFileWriter::Ticket writeGamesCache(const QString &path, const QVariantList &games)
{
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("games"), QJsonArray::fromVariantList(games)}}).toJson(QJsonDocument::Compact);
    return StateFileWriter::instance().replace(path, json);
}

GameScanRun::GameScanRun(QObject *parent)
    : QObject(parent)
{
}

GameScanRun::~GameScanRun()
{
    // The read of Steam's files uses the machine, which may go right after this run.
    if (m_libraries) {
        m_libraries->disconnect(this);
        m_libraries->waitForFinished();
    }
}

void GameScanRun::start()
{
    m_libraries = new QFutureWatcher<QStringList>(this);
    connect(m_libraries, &QFutureWatcherBase::finished, this, [this] {
        const QStringList libraries = m_libraries->result();
        m_libraries->deleteLater();
        m_libraries = nullptr;
        startScript(libraries);
    });
    m_libraries->setFuture(QtConcurrent::run(gameScanSteamLibraries));
}

void GameScanRun::startScript(const QStringList &steamLibraries)
{
    m_process = new QProcess(this);
    platform::ProcessOutput *output = platform::ProcessOutput::attach(*m_process, kScriptOutputLimit);
    // A child runs with this process's token, elevated when this process is.
    m_process->setProcessEnvironment(platform::Machine::current().childProcessEnvironment());
    connect(m_process, &QProcess::finished, this, [this, output] {
        // An answer the cap cut is unreadable as a whole, like any other that does not parse.
        if (!m_handled)
            finish(output->stopped() ? QString() : QString::fromUtf8(output->standardOutput()).trimmed());
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !m_handled)
            finish(QString());
    });
    killProcessAfter(m_process, m_timeoutMs);
    m_process->start(powerShellPath(), powerShellArgs(gameScanCommand(steamLibraries)), QIODevice::ReadWrite);
}

void GameScanRun::finish(const QString &output)
{
    m_handled = true;
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    emit finished(output);
}
