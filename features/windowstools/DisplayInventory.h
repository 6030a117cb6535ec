#pragma once

#include "platform/Graphics.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The displays attached to the desktop, with the mode each runs, the best refresh rate it offers
// at its resolution and colour depth, and the mode Windows stored for it.

struct DisplayMode
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 bitsPerPixel = 0;
    qint32 hz = 0; // 0 and 1 stand for the hardware's default rate
    bool interlaced = false;
};

struct DisplayInfo
{
    QString device; // "\\.\DISPLAY1": the name every other operation uses
    QString name; // the monitor's name
    QString adapter; // the description of the adapter that drives it
    bool primary = false;
    bool internalPanel = false; // a panel built into the machine
    DisplayMode current;
    // The highest refresh rate at the current resolution and colour depth; current when none is
    // better.
    DisplayMode best;
    // What Windows restores at the next start; all zero when it cannot be read.
    DisplayMode saved;
};

// The attached displays in the order Windows enumerates the adapters' sources, read afresh.
// Never fails: a call that fails only removes information, and an empty list is an answer.
QList<DisplayInfo> enumerateDisplays();

// A display can be switched to a better rate: its rate is known (above 1), the best mode keeps
// its resolution and gains at least 10 Hz.
bool displayImprovable(const DisplayInfo &display);
// Whether the machine runs on battery; no information or a failed call count as mains power.
bool onBatteryPower();
// Switches a display to the first progressive mode of its driver's list with exactly this
// resolution, depth and rate: 0 changed (or, for a test, accepted), 1 no such mode, 2 refused.
int setDisplayMode(const QString &device, qint32 width, qint32 height, qint32 bitsPerPixel, qint32 hz,
                   platform::DisplayModeChange change);
// One row of the displays list the Windows tools page shows; restoreHz is the rate a kept trial
// can bring back, 0 for none.
QVariantMap displayRow(const DisplayInfo &display, bool onBattery, int restoreHz);
