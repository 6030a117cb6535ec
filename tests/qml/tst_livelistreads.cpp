// The window's scripts never read a service's list or map property over and over: no loop,
// iteration callback or delegate of a view reads one, no list is walked where it lives or handed
// to a script function, no map is read twice in one expression, and no function that reads one is
// called at each step of a loop or by each delegate. The rule is checked over the files built into
// the program, and the checker itself over small files that show each way.

#include "tests/support/LiveListReads.h"

#include <QTest>

class TestLiveListReads : public QObject
{
    Q_OBJECT

private slots:
    void checker_data();
    void checker();
    void windowReadsEachListOnce();
};

namespace {

const QList<LiveListReads::Service> kServices = {{QStringLiteral("svc"), {QStringLiteral("items")}, {QStringLiteral("status")}}};

QString page(const QString &body)
{
    return QStringLiteral("import QtQuick\nimport \"rules.js\" as Rules\nItem {\n    id: pageRoot\n%1\n}\n").arg(body);
}

} // namespace

void TestLiveListReads::checker_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("found"); // a part of every finding expected, or empty for none

    // Reads over and over.
    QTest::newRow("for-of over the property") << page(QStringLiteral("    function f() { for (const x of svc.items) use(x) }"))
                                              << QString() << QStringLiteral("Main.qml:5: the list svc.items read at each step");
    QTest::newRow("index loop over a local that holds it")
        << page(QStringLiteral("    function f() {\n        const l = svc.items\n        for (let i = 0; i < l.length; ++i)\n"
                               "            use(l[i])\n    }"))
        << QString() << QStringLiteral("the list l read at each step");
    QTest::newRow("var property handed to a library")
        << page(QStringLiteral("    readonly property var cached: svc.items\n    readonly property int n: Rules.count(cached)"))
        << QString() << QStringLiteral("Main.qml:6: the list cached handed to Rules.count()");
    QTest::newRow("handed to a script function") << page(QStringLiteral("    property bool risky: Rules.hasRisk(svc.items, \"danger\")"))
                                                 << QString() << QStringLiteral("handed to Rules.hasRisk()");
    QTest::newRow("handed inside a grouping") << page(QStringLiteral("    property int n: Rules.count((svc.items))")) << QString()
                                              << QStringLiteral("handed to Rules.count()");
    QTest::newRow("walked by an array method")
        << page(QStringLiteral("    property var ids: svc.items.map(function (x) { return x.id })")) << QString()
        << QStringLiteral("walked by map()");
    QTest::newRow("walked by a spread") << page(QStringLiteral("    property var copy: [...svc.items]")) << QString()
                                        << QStringLiteral("walked by a spread");
    QTest::newRow("map read at each step")
        << page(QStringLiteral("    function total(ids) {\n        let t = 0\n        for (const id of ids)\n            t += svc.status[id]\n"
                               "        return t\n    }"))
        << QString() << QStringLiteral("Main.qml:8: the map svc.status read at each step");
    QTest::newRow("map read in an iteration callback")
        << page(QStringLiteral("    function f(ids) { return ids.filter(function (id) { return svc.status[id] === \"done\" }) }"))
        << QString() << QStringLiteral("the map svc.status read at each step");
    QTest::newRow("reading function called in a loop")
        << page(QStringLiteral("    function state(id) { return svc.status[id] }\n    function f(ids) {\n        for (const id of ids)\n"
                               "            state(id)\n    }"))
        << QString() << QStringLiteral("Main.qml:8: state() reads a service's list or map, called at each step");
    QTest::newRow("reading function of another file called in a loop")
        << page(QStringLiteral("    function state(id) { return svc.status[id] }"))
        << page(QStringLiteral("    function f(ids) { for (const id of ids) pageRoot.state(id) }"))
        << QStringLiteral("Other.qml:5: state() reads");
    QTest::newRow("window mirror assigned in a handler, looped by a page")
        << QStringLiteral("Item {\n    id: window\n    property var points: []\n    function onPointsChanged() { window.points = svc.items }\n}\n")
        << page(QStringLiteral("    function f() { for (const p of window.points) use(p) }"))
        << QStringLiteral("Other.qml:5: the list window.points read at each step");
    QTest::newRow("a view's delegate written in place")
        << page(QStringLiteral("    Repeater {\n        model: 3\n        Text { text: Rules.size(svc.status, index) }\n    }"))
        << QString() << QStringLiteral("Main.qml:7: the map svc.status read by each delegate of a view");
    QTest::newRow("a layout's repeater's delegate written in place")
        << page(QStringLiteral("    LayoutRepeater {\n        model: 3\n        Text { text: Rules.size(svc.status, index) }\n    }"))
        << QString() << QStringLiteral("Main.qml:7: the map svc.status read by each delegate of a view");
    QTest::newRow("a component a view takes as its delegate")
        << page(QStringLiteral("    ListView { model: 3; delegate: Other {} }"))
        << QStringLiteral("import QtQuick\nText {\n    text: Rules.size(svc.status, 0)\n}\n")
        << QStringLiteral("Other.qml:3: the map svc.status read by each delegate of a view");
    QTest::newRow("a delegate's click handler reading once per click")
        << page(QStringLiteral("    Repeater {\n        model: 3\n        MouseArea { onClicked: svc.toggle(svc.status[index]) }\n    }"))
        << QString() << QString();
    QTest::newRow("held through a choice")
        << page(QStringLiteral("    function f(on) {\n        const l = on ? svc.items : []\n        for (const x of l) use(x)\n    }"))
        << QString() << QStringLiteral("the list l read at each step");
    QTest::newRow("a map read twice in one expression")
        << page(QStringLiteral("    readonly property var plan: svc.status ? svc.status : ({})")) << QString()
        << QStringLiteral("Main.qml:5: the map svc.status read twice in one expression");
    // Read once.
    QTest::newRow("tested, then a member read") << page(QStringLiteral("    function f() {\n        const n = svc.items ? svc.items.length : 0\n"
                                                                       "        for (let i = 0; i < n; ++i) use(i)\n    }"))
                                                << QString() << QString();
    QTest::newRow("list<var> mirror assigned in a handler")
        << QStringLiteral("Item {\n    id: window\n    property list<var> points: []\n"
                          "    function onPointsChanged() { window.points = svc.items }\n}\n")
        << page(QStringLiteral("    function f() { for (const p of window.points) use(p) }")) << QString();
    QTest::newRow("list<var> copy looped") << page(QStringLiteral("    readonly property list<var> copy: svc.items\n"
                                                                  "    function f() { for (const x of copy) use(x) }"))
                                           << QString() << QString();
    QTest::newRow("a view's model, its delegates reading the root's copy")
        << page(QStringLiteral("    readonly property var sizes: svc.status\n"
                               "    Repeater { model: svc.items; delegate: Text { text: pageRoot.sizes[modelData.id] } }"))
        << QString() << QString();
    QTest::newRow("a service's own method") << page(QStringLiteral("    property real bytes: svc.selectionBytes(svc.items)")) << QString()
                                            << QString();
    QTest::newRow("map read once into a local")
        << page(QStringLiteral("    function f() {\n        const m = svc.status\n        for (const k in m)\n            use(m[k])\n    }"))
        << QString() << QString();
    QTest::newRow("one member, once") << page(QStringLiteral("    property int n: svc.items.length\n    property var first: svc.items[0]\n"
                                                             "    property bool done: Rules.isDone(svc.status)"))
                                      << QString() << QString();
    QTest::newRow("in comments and texts") << page(QStringLiteral("    // for (const x of svc.items) use(x)\n"
                                                                  "    property string t: \"for (x of svc.items) Rules.f(svc.items)\"\n"
                                                                  "    property var re: /svc.items/"))
                                           << QString() << QString();
}

void TestLiveListReads::checker()
{
    QFETCH(QString, main);
    QFETCH(QString, other);
    QFETCH(QString, found);
    QHash<QString, QString> files{{QStringLiteral("Main.qml"), main}};
    if (!other.isEmpty())
        files.insert(QStringLiteral("Other.qml"), other);
    const QStringList findings = LiveListReads::findings(files, kServices);
    if (found.isEmpty()) {
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY2(!findings.isEmpty() && findings.filter(found).size() == findings.size(), qPrintable(findings.join(QLatin1Char('\n'))));
}

void TestLiveListReads::windowReadsEachListOnce()
{
    const QList<LiveListReads::Service> services = LiveListReads::windowServices();
    // The checker knows the services' lists and maps from their meta-objects.
    const auto backend = std::find_if(services.cbegin(), services.cend(), [](const auto &s) { return s.name == QLatin1String("backend"); });
    QVERIFY(backend != services.cend());
    QVERIFY(backend->lists.contains(QStringLiteral("restorePoints")));
    QVERIFY(backend->maps.contains(QStringLiteral("taskStatus")));
    const QHash<QString, QString> files = LiveListReads::windowFiles();
    QVERIFY(files.size() > 100);
    const QStringList findings = LiveListReads::findings(files, services);
    for (const QString &finding : findings)
        qWarning("%s", qPrintable(finding));
    QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 reads over and over, listed above").arg(findings.size())));
}

QTEST_GUILESS_MAIN(TestLiveListReads)
#include "tst_livelistreads.moc"
