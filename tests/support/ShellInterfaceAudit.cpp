#include "ShellInterfaceAudit.h"

#include "features/core/Backend.h"
#include "features/nettools/NetTools.h"
#include "features/windowstools/WindowsTools.h"
#include "features/input/AutoClicker.h"
#include "features/input/OverlayWindowHelper.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>

namespace ShellInterfaceAudit {

namespace {

struct Service
{
    const char *name;
    const QMetaObject *meta;
};

// The services the window is given as context properties.
const QList<Service> &services()
{
    static const QList<Service> list = {
        {"backend", &Backend::staticMetaObject},
        {"windowsTools", &WindowsTools::staticMetaObject},
        {"netTools", &NetTools::staticMetaObject},
        {"overlayHelper", &OverlayWindowHelper::staticMetaObject},
        {"autoClicker", &AutoClicker::staticMetaObject},
    };
    return list;
}

// The text of a QML or JS file without its line comments, which may name members in passing.
QString codeOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression comment(QStringLiteral("(^|\\s)//[^\\n]*"));
    return QString::fromUtf8(file.readAll()).replace(comment, QStringLiteral("\\1"));
}

// The block that starts at the opening brace at `open`, braces included.
QString blockAt(const QString &text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('{'))
            ++depth;
        else if (text.at(i) == QLatin1Char('}') && --depth == 0)
            return text.mid(open, i - open + 1);
    }
    return text.mid(open);
}

// What the window's files use of each service, read from the files built into the program: every
// "service.member" and every handler of a Connections block whose target is the service.
QHash<QString, QSet<QString>> membersUsed()
{
    QHash<QString, QSet<QString>> used;
    QStringList serviceNames;
    for (const Service &service : services())
        serviceNames << QString::fromLatin1(service.name);
    const QRegularExpression reference(QStringLiteral("\\b(%1)\\.([A-Za-z_]\\w*)").arg(serviceNames.join(QLatin1Char('|'))));
    const QRegularExpression connections(QStringLiteral("\\bConnections\\s*\\{"));
    const QRegularExpression target(QStringLiteral("\\btarget:\\s*(\\w+)\\s*(?:\\n|;|\\})"));
    const QRegularExpression handler(QStringLiteral("\\bfunction\\s+on([A-Z]\\w*)\\s*\\("));

    QDirIterator files(QStringLiteral(":/qt/qml/Pacefire"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString code = codeOf(files.next());
        for (const QRegularExpressionMatch &match : reference.globalMatch(code))
            used[match.captured(1)].insert(match.captured(2));
        for (const QRegularExpressionMatch &match : connections.globalMatch(code)) {
            const QString block = blockAt(code, match.capturedEnd() - 1);
            const QString service = target.match(block).captured(1);
            if (!serviceNames.contains(service))
                continue;
            for (const QRegularExpressionMatch &on : handler.globalMatch(block)) {
                const QString name = on.captured(1);
                used[service].insert(name.at(0).toLower() + name.mid(1));
            }
        }
    }
    return used;
}

bool offers(const QMetaObject *meta, const QString &member)
{
    const QByteArray name = member.toLatin1();
    if (meta->indexOfProperty(name.constData()) >= 0)
        return true;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == name && method.access() == QMetaMethod::Public)
            return true;
    }
    return false;
}

// The source line a QML warning points to ("qrc:/x/Main.qml:42:5: ..."), or an empty text.
QString sourceLine(const QString &warning)
{
    static const QRegularExpression location(QStringLiteral("qrc:(/[^:\\s]+\\.qml):(\\d+)"));
    const QRegularExpressionMatch match = location.match(warning);
    if (!match.hasMatch())
        return {};
    QFile file(QLatin1Char(':') + match.captured(1));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    const int index = match.captured(2).toInt() - 1;
    return index >= 0 && index < lines.size() ? QString::fromUtf8(lines.at(index)) : QString();
}

bool names(const QString &text, const QString &word)
{
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word))).match(text).hasMatch();
}

} // namespace

QStringList usedMembers()
{
    const QHash<QString, QSet<QString>> used = membersUsed();
    QStringList all;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        for (const QString &member : it.value())
            all << it.key() + QLatin1Char('.') + member;
    }
    all.sort();
    return all;
}

QStringList missingMembers()
{
    const QHash<QString, QSet<QString>> used = membersUsed();
    QStringList missing;
    for (const Service &service : services()) {
        const QString name = QString::fromLatin1(service.name);
        for (const QString &member : used.value(name)) {
            if (!offers(service.meta, member))
                missing << name + QLatin1Char('.') + member;
        }
    }
    missing.sort();
    return missing;
}

QStringList unexplainedWarnings(const QStringList &warnings, const QStringList &missing)
{
    QStringList unexplained;
    for (const QString &warning : warnings) {
        const QString line = sourceLine(warning);
        bool explained = false;
        for (const QString &qualified : missing) {
            const QString member = qualified.section(QLatin1Char('.'), 1);
            const QString handler = QStringLiteral("on") + member.at(0).toUpper() + member.mid(1);
            // The code names it ("backend.member"), a handler waits for it, or the engine
            // reports it as missing.
            if (names(line, qualified) || names(warning, handler)
                || warning.contains(QStringLiteral("Property '%1' of object").arg(member))) {
                explained = true;
                break;
            }
        }
        if (!explained)
            unexplained << warning;
    }
    return unexplained;
}

} // namespace ShellInterfaceAudit
