// explorer.exe "<folder>" opens a folder in a window of its own; explorer.exe /select,"<item>"
// opens the item's folder with the item selected. The running shell takes the request over and
// the started process ends at once, with exit code 1 as Explorer always gives. A path that does
// not exist opens nothing (Windows shows its "can't find" message).

#include "Invocation.h"

#include "platform/WinPath.h"
#include "platform/sim/SimMachine.h"

#include <QFileInfo>

namespace standin {

bool explorerHandler(const Invocation &invocation, Reply &reply)
{
    if (invocation.arguments.size() != 1)
        return false;
    const QString argument = invocation.arguments[0];
    const QLatin1String select("/select,");
    platform::sim::ExplorerView view;
    QString target = argument;
    if (argument.startsWith(select, Qt::CaseInsensitive)) {
        target = argument.mid(select.size());
        view.selected = target;
        view.folder = platform::WinPath::parent(target);
    } else {
        view.folder = target;
    }
    if (!platform::WinPath::isAbsolute(target))
        return false;
    reply.exitCode = 1;
    const QString local = platform::WinPath::toLocal(target);
    const QFileInfo info(local);
    if (local.isEmpty() || !info.exists() || (view.selected.isEmpty() && !info.isDir()))
        return true;
    invocation.machine->simDesktop().showInExplorer(view);
    return true;
}

} // namespace standin
