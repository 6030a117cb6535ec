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

#include <algorithm>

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

QByteArray gameScanInput(const QStringList &steamLibraries)
{
    QByteArray input;
    for (const QString &library : steamLibraries) {
        const bool control = std::any_of(library.cbegin(), library.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
        if (library.isEmpty() || control)
            continue;
        input += library.toUtf8();
        input += '\n';
    }
    return input;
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

BoosterNotice gameScanFailureNotice(GameScanFailure failure)
{
    const QString polishKept = QStringLiteral(", więc lista znalezionych gier pozostaje bez zmian.");
    const QString englishKept = QStringLiteral(", so the list of found games stays as it was.");
    const auto notice = [&](const QString &polish, const QString &english) {
        return BoosterNotice{QStringLiteral("warning"), polish + polishKept, english + englishKept};
    };
    switch (failure) {
    case GameScanFailure::NotStarted:
        return notice(QStringLiteral("Skanowanie gier nie mogło uruchomić programu PowerShell"),
                      QStringLiteral("The game scan could not start PowerShell"));
    case GameScanFailure::TimedOut:
        return notice(QStringLiteral("Skanowanie gier nie zakończyło się w ciągu %1 s").arg(GameScanRun::kTimeoutMs / 1000),
                      QStringLiteral("The game scan did not finish within %1 s").arg(GameScanRun::kTimeoutMs / 1000));
    case GameScanFailure::TooLarge:
        return notice(QStringLiteral("Odpowiedź skanowania gier jest zbyt duża, by ją odczytać"),
                      QStringLiteral("The game scan's answer is too large to read"));
    case GameScanFailure::NoAnswer:
        return notice(QStringLiteral("Skanowanie gier zakończyło się bez odpowiedzi"), QStringLiteral("The game scan ended without an answer"));
    case GameScanFailure::Unreadable:
        break;
    }
    return notice(QStringLiteral("Nie udało się odczytać odpowiedzi skanowania gier"), QStringLiteral("The game scan's answer could not be read"));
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
        if (m_handled)
            return;
        // An answer the cap cut is unreadable as a whole, like any other that does not parse.
        if (output->stopped()) {
            finish(QString(), GameScanFailure::TooLarge);
            return;
        }
        finish(QString::fromUtf8(output->standardOutput()).trimmed(), m_timedOut ? std::optional(GameScanFailure::TimedOut) : std::nullopt);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !m_handled)
            finish(QString(), GameScanFailure::NotStarted);
    });
    killProcessAfter(m_process, m_timeoutMs, [this] { m_timedOut = true; });
    m_process->start(powerShellPath(), powerShellArgs(gameScanScript()), QIODevice::ReadWrite);
    // The script reads its input to the end before it looks at Steam: the pipe is closed once
    // the whole list is written.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->write(gameScanInput(steamLibraries));
        m_process->closeWriteChannel();
    }
}

void GameScanRun::finish(const QString &output, std::optional<GameScanFailure> failure)
{
    m_handled = true;
    m_failure = failure;
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    emit finished(output);
}
