#include "HostGraphics.h"

#include <QDir>
#include <QFileInfo>

namespace platform::HostGraphics {

Facts readFacts(const QString &deviceFolder)
{
    Facts facts;
    const QDir dri(deviceFolder + QStringLiteral("/dri"));
    facts.renderNode = !dri.entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
    facts.nvidiaDevice = QFileInfo::exists(deviceFolder + QStringLiteral("/nvidiactl"));
    const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    facts.softwareForced = !forced.isEmpty() && forced != "0" && forced.toLower() != "false";
    return facts;
}

bool rendersInSoftware(const Facts &facts)
{
    return facts.softwareForced || (!facts.renderNode && !facts.nvidiaDevice);
}

} // namespace platform::HostGraphics
