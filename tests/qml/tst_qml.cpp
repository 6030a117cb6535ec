#include "FakeAutoClicker.h"
#include "FakeBackend.h"
#include "FakeGameLeftovers.h"
#include "FakeInputTools.h"
#include "FakeNetTools.h"
#include "FakeOverlayHelper.h"
#include "FakeWindowsCleanup.h"
#include "FakeWindowsTools.h"
#include "QuickTestTeardown.h"
#include "TextLines.h"

#include "app/IncubationPacer.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// Qt Quick Test over the files tst_*.qml in this folder, with fake services in the root context
// under the names the real program uses, and the icon font registered and the asynchronous
// builds paced as the start-up does. A test lets go of the windows it made through "teardown"
// (QuickTestTeardown), which finishes what they are building first, as the program does when it
// quits. An engine that still counts a creation as under way when it goes (it warns about it)
// fails the run: that creation was dropped half done, and what it had begun is lost.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Once the file's tests have run, the test logger's own handler is in place: this one goes
        // in front of it for the engine's destruction. With several files in one run it is
        // still there from the file before, and must not take itself for the one it hands on to.
        connect(engine, &QQmlEngine::quit, this, [] {
            const QtMessageHandler previous = qInstallMessageHandler(noteDroppedCreations);
            if (previous != noteDroppedCreations)
                s_previousHandler = previous;
        });
        QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Pacefire/MaterialIcons.otf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Outlives the engine, which keeps a pointer to it until it is gone.
        m_incubation = std::make_unique<IncubationPacer>(std::chrono::milliseconds(5));
        m_incubation->attach(*engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("teardown"), new QuickTestTeardown(*m_incubation, engine));
        context->setContextProperty(QStringLiteral("backend"), new FakeBackend(engine));
        context->setContextProperty(QStringLiteral("windowsTools"), new FakeWindowsTools(engine));
        context->setContextProperty(QStringLiteral("netTools"), new FakeNetTools(engine));
        context->setContextProperty(QStringLiteral("overlayHelper"), new FakeOverlayHelper(engine));
        context->setContextProperty(QStringLiteral("autoClicker"), new FakeAutoClicker(engine));
        context->setContextProperty(QStringLiteral("windowsCleanup"), new FakeWindowsCleanup(engine));
        context->setContextProperty(QStringLiteral("gameLeftovers"), new FakeGameLeftovers(engine));
        context->setContextProperty(QStringLiteral("inputTools"), new FakeInputTools(engine));
        context->setContextProperty(QStringLiteral("textLines"), new TextLines(engine));
    }

    void cleanupTestCase()
    {
        if (!s_dropped.isEmpty())
            qFatal("FAIL: an engine went while it was still creating objects: %s", qPrintable(s_dropped));
    }

private:
    static void noteDroppedCreations(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(QLatin1String("in the process of being created at engine destruction")))
            s_dropped = message;
        s_previousHandler(type, context, message);
    }

    static inline QtMessageHandler s_previousHandler = nullptr;
    static inline QString s_dropped;
    std::unique_ptr<IncubationPacer> m_incubation;
};

QUICK_TEST_MAIN_WITH_SETUP(pacefire, Setup)

#include "tst_qml.moc"
