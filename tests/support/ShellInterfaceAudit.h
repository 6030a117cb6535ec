#pragma once

#include <QStringList>

// What the window uses of the services, read from its QML and JS files and checked against the
// services' meta-objects, and the QML warnings that a member a service does not offer explains.
// A warning that no missing member explains is a fault of the interface itself.
namespace ShellInterfaceAudit {

// "service.member" for every member the window's files name ("backend.member", or a handler of a
// Connections block on the service) that the service does not offer (as a property, a signal or
// a public method).
QStringList missingMembers();

// "service.member" for every member the window's files name, sorted.
QStringList usedMembers();

// The warnings among these that no missing member explains: neither the message nor the QML
// source line it points to names one.
QStringList unexplainedWarnings(const QStringList &warnings, const QStringList &missing);

} // namespace ShellInterfaceAudit
