// The game leftovers card in the real window on the fake services, with 200 games and 2,000
// items listed (one game open): the frame after one item is ticked, when the selection totals
// walk every item again, against an idle frame of the same page (the floor: a frame that
// re-evaluates nothing). Longest and median of several rounds each. A page that logs a QML
// warning or error is not the page users see: the run then fails and prints no figures.
//
//   bench_leftovers_card [rounds]

#include "app/SceneGraphChoice.h"
#include "bench/NextFrame.h"
#include "tests/qml/FakeAutoClicker.h"
#include "tests/qml/FakeBackend.h"
#include "tests/qml/FakeGameLeftovers.h"
#include "tests/qml/FakeNetTools.h"
#include "tests/qml/FakeOverlayHelper.h"
#include "tests/qml/FakeWindowsCleanup.h"
#include "tests/qml/FakeWindowsTools.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kGames = 200;
constexpr int kItemsPerGame = 10;
constexpr int kCleaningPage = 3;

QVariantList leftoverGroups()
{
    const QStringList kinds{QStringLiteral("shader"), QStringLiteral("workshop"), QStringLiteral("download"), QStringLiteral("folder")};
    QVariantList groups;
    for (int g = 0; g < kGames; ++g) {
        const int appid = 1000 + g;
        QVariantList items;
        double total = 0;
        for (int i = 0; i < kItemsPerGame; ++i) {
            const QString kind = i == kItemsPerGame - 1 ? kinds[3] : kinds[i % 3];
            const QString path = QStringLiteral("%1:\\SteamLibrary\\steamapps\\%2\\%3\\item%4").arg(QChar(u'C' + g % 3)).arg(kind).arg(appid).arg(i);
            const double bytes = double((kGames - g) * 1048576 + i * 4096);
            total += bytes;
            items.append(QVariantMap{{QStringLiteral("id"), path},
                                     {QStringLiteral("kind"), kind},
                                     {QStringLiteral("path"), path},
                                     {QStringLiteral("drive"), path.left(2)},
                                     {QStringLiteral("bytes"), bytes},
                                     {QStringLiteral("safe"), kind != kinds[3]}});
        }
        groups.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("app:%1").arg(appid)},
                                  {QStringLiteral("appid"), appid},
                                  {QStringLiteral("name"), QStringLiteral("Game %1").arg(g)},
                                  {QStringLiteral("bytes"), total},
                                  {QStringLiteral("kindList"), kinds},
                                  {QStringLiteral("hasFolder"), true},
                                  {QStringLiteral("items"), items}});
    }
    return groups;
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Drawn as the program's window is drawn on this host.
    chooseSceneGraph();
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Pacefire/MaterialIcons.otf"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QStringList qmlWarnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&qmlWarnings](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            qmlWarnings << error.toString();
    });
    auto *leftovers = new FakeGameLeftovers(&engine);
    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("backend"), new FakeBackend(&engine));
    context->setContextProperty(QStringLiteral("windowsTools"), new FakeWindowsTools(&engine));
    context->setContextProperty(QStringLiteral("netTools"), new FakeNetTools(&engine));
    context->setContextProperty(QStringLiteral("overlayHelper"), new FakeOverlayHelper(&engine));
    context->setContextProperty(QStringLiteral("autoClicker"), new FakeAutoClicker(&engine));
    context->setContextProperty(QStringLiteral("gameLeftovers"), leftovers);
    context->setContextProperty(QStringLiteral("windowsCleanup"), new FakeWindowsCleanup(&engine));

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Pacefire/Main.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    // The window paces the shell's asynchronous page builds between frames, as it does for the
    // program's engine; without it every page would be built at once, inside the shell's bindings.
    engine.setIncubationController(window->incubationController());
    window->setProperty("uiAnimationsEnabled", false);
    window->show();
    // Measured with the splash gone, as a user sees the page.
    if (!waitFor([&] {
            auto *splash = root->findChild<QObject *>(QStringLiteral("splashScreen"));
            return splash && !splash->property("visible").toBool();
        })) {
        std::fprintf(stderr, "the splash did not leave\n");
        return 1;
    }
    window->setProperty("selectedPage", kCleaningPage);
    QQuickItem *card = nullptr;
    if (!waitFor([&] { return (card = findItem(window->contentItem(), QStringLiteral("gameLeftoversCard"))) && card->isVisible(); })) {
        std::fprintf(stderr, "the leftovers card did not appear\n");
        return 1;
    }
    leftovers->setProperty("scanned", true);
    leftovers->setProperty("state", QStringLiteral("ready"));
    leftovers->setProperty("groups", leftoverGroups());
    QMetaObject::invokeMethod(card, "toggleExpanded", Q_ARG(QVariant, QStringLiteral("app:1000")));
    if (!waitFor([&] { return findItem(window->contentItem(), QStringLiteral("gleftItem-C:\\SteamLibrary\\steamapps\\shader\\1000\\item0")); })) {
        std::fprintf(stderr, "the open game shows no items\n");
        return 1;
    }
    const QVariant id = QStringList{QStringLiteral("C:\\SteamLibrary\\steamapps\\shader\\1000\\item0")};

    std::vector<double> idle;
    std::vector<double> ticked;
    std::vector<double> idleCpu;
    std::vector<double> tickedCpu;
    bool value = false;
    // The first rounds settle the rest of the window (pages the shell builds ahead); not counted.
    constexpr int kWarmup = 5;
    for (int r = 0; r < kWarmup + rounds; ++r) {
        if (r == kWarmup) {
            idle.clear();
            ticked.clear();
            idleCpu.clear();
            tickedCpu.clear();
        }
        const FrameCost still = toNextFrameCost(window, [] {});
        const FrameCost tick = toNextFrameCost(window, [&] {
            QMetaObject::invokeMethod(card, "setChecked", Q_ARG(QVariant, id), Q_ARG(QVariant, value));
            value = !value;
        });
        idle.push_back(still.wallMs);
        ticked.push_back(tick.wallMs);
        idleCpu.push_back(still.cpuMs);
        tickedCpu.push_back(tick.cpuMs);
    }
    if (!qmlWarnings.isEmpty()) {
        for (const QString &warning : qmlWarnings)
            std::fprintf(stderr, "FAIL: QML warning: %s\n", qPrintable(warning));
        std::fprintf(stderr, "FAIL: the page logged %lld QML warnings; its frames are not the real page's\n",
                     static_cast<long long>(qmlWarnings.size()));
        return 1;
    }
    const int count = card->property("totals").toMap().value(QStringLiteral("count")).toInt();
    const double idleMax = *std::max_element(idle.begin(), idle.end());
    const double tickMax = *std::max_element(ticked.begin(), ticked.end());
    std::printf("%d games, %d items, %d ticked at the end, %d rounds\n", kGames, kGames * kItemsPerGame, count, rounds);
    std::printf("idle frame (floor):      longest %8.2f ms, median %8.2f ms\n", idleMax, median(idle));
    std::printf("one item ticked:         longest %8.2f ms, median %8.2f ms  (%.2fx the floor's longest, %.2fx its median)\n",
                tickMax, median(ticked), tickMax / idleMax, median(ticked) / median(idle));
    std::printf("in CPU time: idle median %8.2f ms, one item ticked: longest %8.2f ms, median %8.2f ms\n", median(idleCpu),
                *std::max_element(tickedCpu.begin(), tickedCpu.end()), median(tickedCpu));
    std::fflush(stdout);
    return 0;
}
