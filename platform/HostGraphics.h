#pragma once

#include <QString>

// How the host that shows the window draws: whether its OpenGL runs on graphics hardware of its
// own, or on the processor (Mesa's software rasteriser, where no graphics driver is there).
namespace platform::HostGraphics {

struct Facts
{
    // A render node of the kernel's graphics drivers (/dev/dri/renderD*): a GPU that OpenGL can use.
    bool renderNode = false;
    // NVIDIA's own driver, which offers its OpenGL without a render node.
    bool nvidiaDevice = false;
    // LIBGL_ALWAYS_SOFTWARE asks Mesa for its software rasteriser whatever the hardware.
    bool softwareForced = false;
};

// The facts of this host, read from its device folder and environment.
Facts readFacts(const QString &deviceFolder = QStringLiteral("/dev"));

// True when OpenGL would be drawn by the processor: then every frame of an OpenGL scene graph
// redraws the whole window in software, where Qt Quick's software scene graph repaints only what
// changed.
bool rendersInSoftware(const Facts &facts);

} // namespace platform::HostGraphics
