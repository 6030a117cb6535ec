#include "app/SceneGraphChoice.h"

#include "platform/HostGraphics.h"

#include <QQuickWindow>

void chooseSceneGraph()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")
        && platform::HostGraphics::rendersInSoftware(platform::HostGraphics::readFacts()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
