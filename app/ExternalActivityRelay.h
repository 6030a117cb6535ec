#pragma once

#include <QString>

class Backend;
class BusyRegistry;
class GameLeftovers;
class QObject;
class WindowsCleanup;
class WindowsTools;

// Tells Backend when another component starts or ends a change of the system: Windows' Disk
// Cleanup handlers ("diskCleanup"), game-leftover removal ("gameLeftovers") or a Windows-tools
// task ("windowsTools").
void externalActivityRelay(WindowsTools *windowsTools, WindowsCleanup *windowsCleanup, GameLeftovers *gameLeftovers,
                           Backend *backend);
// Runs the relay on every change of the three services, for as long as context lives.
void connectExternalActivityRelay(QObject *context, WindowsTools *windowsTools, WindowsCleanup *windowsCleanup,
                                  GameLeftovers *gameLeftovers, Backend *backend);

// Why a purge of the Disk Cleanup handlers may not start now, the first that applies: "game";
// "cleaning" (the program's own clean run, or game leftovers being removed); "windowsTools" (any
// task of the Windows tools); "systemChange" (any other work of the program that the services
// wait for); else empty.
QString diskCleanupBlocker(bool gameActive, const BusyRegistry &busy, const WindowsTools &windowsTools,
                           const GameLeftovers &gameLeftovers);
