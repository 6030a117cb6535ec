#pragma once

#include <QStringList>

// What the freedesktop tools find in the trash of a data folder: `gio trash --list` on a session
// bus of its own, one line per item ("trash:///name", a tab, the original path). A missing tool
// or trash back end gives one line naming the Debian package to install, so the test fails with
// that name.
QStringList gioTrashList(const QString &dataHome);
