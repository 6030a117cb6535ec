#include "FakeAutoClicker.h"
#include "FakeBackend.h"
#include "FakeGameLeftovers.h"
#include "FakeInputTools.h"
#include "FakeNetTools.h"
#include "FakeOverlayHelper.h"
#include "FakeWindowsCleanup.h"
#include "FakeWindowsTools.h"

#include "app/IncubationPacer.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// Qt Quick Test over the files tst_*.qml in this folder, with fake services in the root context
// under the names the real program uses, and the icon font registered and the asynchronous
// builds paced as the start-up does. A test's window goes at the end of its function (destroy())
// and the engine at the end of the file, whatever the window is building then: the pacer
// finishes it first, as it does when the program quits.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Pacefire/MaterialIcons.otf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Outlives the engine, which keeps a pointer to it until it is gone.
        m_incubation = std::make_unique<IncubationPacer>(std::chrono::milliseconds(5));
        m_incubation->attach(*engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("backend"), new FakeBackend(engine));
        context->setContextProperty(QStringLiteral("windowsTools"), new FakeWindowsTools(engine));
        context->setContextProperty(QStringLiteral("netTools"), new FakeNetTools(engine));
        context->setContextProperty(QStringLiteral("overlayHelper"), new FakeOverlayHelper(engine));
        context->setContextProperty(QStringLiteral("autoClicker"), new FakeAutoClicker(engine));
        context->setContextProperty(QStringLiteral("windowsCleanup"), new FakeWindowsCleanup(engine));
        context->setContextProperty(QStringLiteral("gameLeftovers"), new FakeGameLeftovers(engine));
        context->setContextProperty(QStringLiteral("inputTools"), new FakeInputTools(engine));
    }

private:
    std::unique_ptr<IncubationPacer> m_incubation;
};

QUICK_TEST_MAIN_WITH_SETUP(pacefire, Setup)

#include "tst_qml.moc"
