#pragma once

#include <QStringList>

// What the window shell uses of the services, checked against the services' meta-objects, and
// the QML warnings that a member a service does not offer yet explains. A warning that no
// missing member explains is a fault of the interface itself.
namespace ShellInterfaceAudit {

// "service.member" for every member the shell relies on that its service does not offer (as a
// property, a signal or an invokable method).
QStringList missingMembers();

// The warnings among these that no missing member explains: neither the message nor the QML
// source line it points to names one.
QStringList unexplainedWarnings(const QStringList &warnings, const QStringList &missing);

} // namespace ShellInterfaceAudit
