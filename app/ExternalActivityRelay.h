#pragma once

class Backend;
class GameLeftovers;
class WindowsCleanup;
class WindowsTools;

// Tells Backend when another component starts or ends a change of the system: Windows' Disk
// Cleanup handlers ("diskCleanup"), game-leftover removal ("gameLeftovers") or a Windows-tools
// task ("windowsTools").
void externalActivityRelay(WindowsTools *windowsTools, WindowsCleanup *windowsCleanup, GameLeftovers *gameLeftovers,
                           Backend *backend);
