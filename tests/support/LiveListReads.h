#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Finds, in the window's QML and JS files, the scripts that read a service's list or map property
// over and over. In Qt 6.4 a list property (QVariantList, QStringList) handed to JavaScript is a
// reference that reads the property again at each step of a loop or index, whether it is held
// by the expression, a local, a `var` property or a function's argument, and each read converts
// the whole list; a map property read converts the whole map each time. So a list is taken into
// QML once per change by a `list<var>` property (or a view's model, or a service's own method),
// and a map is read into a local or a property once, never inside a loop.
namespace LiveListReads {

struct Service
{
    QString name;
    QStringList lists;
    QStringList maps;
};

// The services the window is given as context properties, with their list and map properties
// as their meta-objects declare them.
QList<Service> windowServices();

// The window's QML and JS files as built into the program: path → text.
QHash<QString, QString> windowFiles();

// "file:line: what is read, and how" for every read of a list or map property inside a loop, an
// iteration callback or a delegate of a view (its signal handlers aside), every walk of a list (a
// loop's subject, an Array method, a spread), every list handed to a script function, every map
// read twice in one expression, and every call, inside a loop or by a delegate, of a function
// that reads one.
QStringList findings(const QHash<QString, QString> &files, const QList<Service> &services);

} // namespace LiveListReads
