#pragma once

#include <QString>
#include <QStringList>

// The freedesktop trash whose data folder is dataHome, as the desktop's own tools list it: gio
// asks gvfs over a session bus of its own ("trash:///name\t/original/path" per item). A missing
// tool is a fatal error naming the Debian package to install, and so is a run of gio that fails
// (with gio's own message): every test that reads the trash then fails with the reason, whatever
// it goes on to check of the list.
QStringList gioTrashList(const QString &dataHome);
