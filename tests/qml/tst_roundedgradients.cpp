// No rectangle of the window has both a radius and a gradient: Qt Quick's software scene graph
// fills such a rectangle as a path at every paint, and whatever moves beside it repaints it. A
// rounded gradient is drawn by GradientFill instead, a picture painted only when it changes (its
// own stand-in for its first frames aside). The rule is checked over the files built into the
// program, and the checker itself over small files that show each way.

#include "tests/support/LiveListReads.h"

#include <QRegularExpression>
#include <QTest>

class TestRoundedGradients : public QObject
{
    Q_OBJECT

private slots:
    void checker_data();
    void checker();
    void windowHasNone();
};

namespace {

// "file:line: …" for each object that sets both a radius other than 0 and a gradient, the line
// being the object's own. Every brace opens a scope; one opened after a type's name is an object,
// and a property (at the start of a line, or after a brace or a semicolon) belongs to the
// innermost scope open where it stands.
QStringList findings(const QHash<QString, QString> &files)
{
    static const QRegularExpression objectStart(QStringLiteral("(?:^|[\\s:])([A-Z][\\w.]*)\\s*$"));
    static const QRegularExpression property(QStringLiteral("\\G\\s*(radius|gradient)\\s*:\\s*([^;}]*)"));
    QStringList found;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!file.key().endsWith(QLatin1String(".qml")) || file.key().endsWith(QLatin1String("/GradientFill.qml")))
            continue;
        struct Scope
        {
            bool object = false;
            int line = 0;
            bool radius = false;
            bool gradient = false;
        };
        QList<Scope> scopes;
        const QStringList lines = file.value().split(QLatin1Char('\n'));
        for (int l = 0; l < lines.size(); ++l) {
            const QString &text = lines.at(l);
            bool statementStart = true;
            for (int c = 0; c < text.size(); ++c) {
                if (statementStart && !scopes.isEmpty() && scopes.last().object) {
                    const QRegularExpressionMatch p = property.match(text, c);
                    if (p.hasMatch() && p.captured(1) == QLatin1String("gradient"))
                        scopes.last().gradient = true;
                    else if (p.hasMatch() && p.captured(2).trimmed() != QLatin1String("0"))
                        scopes.last().radius = true;
                }
                const QChar at = text.at(c);
                statementStart = at == QLatin1Char('{') || at == QLatin1Char(';') || (statementStart && at.isSpace());
                if (at == QLatin1Char('{')) {
                    scopes.append({objectStart.match(text.left(c)).hasMatch(), l + 1});
                } else if (at == QLatin1Char('}') && !scopes.isEmpty()) {
                    const Scope closed = scopes.takeLast();
                    if (closed.object && closed.radius && closed.gradient)
                        found << QStringLiteral("%1:%2: a rectangle with both a radius and a gradient").arg(file.key()).arg(closed.line);
                }
            }
        }
    }
    found.sort();
    return found;
}

QString page(const QString &body)
{
    return QStringLiteral("import QtQuick\nItem {\n%1\n}\n").arg(body);
}

} // namespace

void TestRoundedGradients::checker_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("found"); // a part of the one finding expected, or empty for none

    const QString gradient = QStringLiteral("gradient: Gradient { GradientStop { position: 0; color: \"red\" } }");
    QTest::newRow("radius and gradient") << page(QStringLiteral("    Rectangle {\n        radius: 12\n        %1\n    }").arg(gradient))
                                         << QStringLiteral("Main.qml:3: a rectangle with both");
    QTest::newRow("on one line") << page(QStringLiteral("    Rectangle { radius: 3; %1 }").arg(gradient))
                                 << QStringLiteral("Main.qml:3:");
    QTest::newRow("a gradient object of its own")
        << page(QStringLiteral("    Rectangle {\n        radius: 3\n        gradient: on ? g : null\n        Gradient { id: g }\n    }"))
        << QStringLiteral("Main.qml:3:");
    QTest::newRow("a delegate") << page(QStringLiteral("    Repeater {\n        delegate: Rectangle {\n            radius: r\n"
                                                       "            %1\n        }\n    }")
                                            .arg(gradient))
                                << QStringLiteral("Main.qml:4:");
    QTest::newRow("a gradient without corners") << page(QStringLiteral("    Rectangle {\n        %1\n    }").arg(gradient)) << QString();
    QTest::newRow("corners of 0") << page(QStringLiteral("    Rectangle {\n        radius: 0\n        %1\n    }").arg(gradient)) << QString();
    QTest::newRow("the radius its parent's")
        << page(QStringLiteral("    Rectangle {\n        radius: 8\n        Rectangle {\n            %1\n        }\n    }").arg(gradient))
        << QString();
    QTest::newRow("a radius in a function")
        << page(QStringLiteral("    Rectangle {\n        function f() {\n            radius: 1\n        }\n        %1\n    }").arg(gradient))
        << QString();
    QTest::newRow("a gradient picture") << page(QStringLiteral("    Rectangle {\n        radius: 12\n        color: \"transparent\"\n"
                                                               "        GradientFill { colors: [\"red\", \"blue\"] }\n    }"))
                                        << QString();
}

void TestRoundedGradients::checker()
{
    QFETCH(QString, file);
    QFETCH(QString, found);
    const QStringList all = findings({{QStringLiteral("Main.qml"), file}});
    if (found.isEmpty()) {
        QVERIFY2(all.isEmpty(), qPrintable(all.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(all.size(), 1);
        QVERIFY2(all.constFirst().contains(found), qPrintable(all.constFirst()));
    }
}

void TestRoundedGradients::windowHasNone()
{
    const QHash<QString, QString> files = LiveListReads::windowFiles();
    QVERIFY(files.size() > 100);
    const QStringList all = findings(files);
    QVERIFY2(all.isEmpty(), qPrintable(all.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestRoundedGradients)
#include "tst_roundedgradients.moc"
