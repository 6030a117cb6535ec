#pragma once

#include <QString>
#include <QStringList>

// The freedesktop trash whose data folder is dataHome, as the desktop's own tools list it: gio
// asks gvfs over a session bus of its own ("trash:///name\t/original/path" per item). A missing
// tool or a failed run gives one line naming the Debian package or the failure, so a test that
// expects items fails with the reason.
QStringList gioTrashList(const QString &dataHome);
