// The program as a user starts it, driven from inside: once its window shows, a start that is
// not elevated asks for the restart as administrator; the elevated start that follows records
// how it was started in "elevated-start.json" of the machine's folder and quits (or, with
// PACEFIRE_TEST_STAY_ELEVATED=1, runs on).

#include "app/Startup.h"
#include "tests/support/RefusingVendor.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

QString machineRoot()
{
    for (const QString &argument : QCoreApplication::arguments()) {
        if (argument.startsWith(QLatin1String("--machine-root=")))
            return argument.mid(15);
    }
    return {};
}

void recordStart(bool elevated)
{
    QFile record(machineRoot() + QStringLiteral("/elevated-start.json"));
    if (!record.open(QIODevice::WriteOnly))
        return;
    record.write(QJsonDocument(QJsonObject{
                                   {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                                   {QStringLiteral("elevated"), elevated},
                                   {QStringLiteral("arguments"), QJsonArray::fromStringList(QCoreApplication::arguments())},
                               })
                     .toJson());
}

void driveStartup()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries] {
        QObject *backend = nullptr;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (qobject_cast<QQuickWindow *>(window) && window->isVisible()) {
                if (QQmlEngine *engine = qmlEngine(window))
                    backend = engine->rootContext()->contextProperty(QStringLiteral("backend")).value<QObject *>();
            }
        }
        if (backend) {
            poll->stop();
            bool elevated = false;
            QMetaObject::invokeMethod(backend, "isAdmin", Q_RETURN_ARG(bool, elevated));
            if (elevated) {
                recordStart(true);
                // Asked to, the elevated instance stays for a second start to find.
                if (qEnvironmentVariable("PACEFIRE_TEST_STAY_ELEVATED") != QLatin1String("1"))
                    std::raise(SIGTERM);
            } else {
                QMetaObject::invokeMethod(backend, "requestAdminElevation");
            }
        } else if (++*tries > 200) {
            poll->stop();
            std::raise(SIGTERM);
        }
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(driveStartup)

int main(int argc, char **argv)
{
    useRefusingVendorOrigin();
    return qMain(argc, argv);
}
