#pragma once

#include "features/windowstools/DisplayInventory.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The graphics adapters and displays as the system information card shows them.

struct GpuAdapterInfo
{
    QString name; // the adapter's description, white space simplified
    quint32 vendorId = 0;
    quint32 deviceId = 0;
    quint64 dedicatedVideoMemory = 0;
    quint64 sharedSystemMemory = 0;
    bool isSoftware = false;
};

// The adapters DXGI lists, in its order; empty when DXGI is not there. With driverVersions, one
// version text per adapter returned ("a.b.c.d" of the user-mode driver, "" when unknown), so both
// lists share their indexes. Callable from any thread.
QList<GpuAdapterInfo> enumerateGpuAdapters(QStringList *driverVersions = nullptr);

// The index of the main adapter among the hardware ones: the most dedicated memory, then the most
// shared memory, then the earlier one; -1 when there is none.
int mainGpuAdapterIndex(const QList<GpuAdapterInfo> &adapters);
// "512 MB", "8 GB", "3.5 GB": MB below 1 GiB, else GiB rounded half up to tenths, without a
// decimal when whole.
QString videoMemoryText(quint64 bytes);
// The GPU row of an adapter: memory bytes 0 stands for shared memory only; an empty driver text
// leaves the driver out.
QVariantMap gpuRowOf(const GpuAdapterInfo &adapter, quint64 memoryBytes, const QString &driver);
// The DISPLAY row of the displays: the primary one (else the first), its mode and headroom, and
// how many there are; "N/A" when there is none.
QVariantMap displayRowOf(const QList<DisplayInfo> &displays);

// The rows of this machine: the main adapter completed from its driver's registry key (memory
// size, driver version), or an empty map when there is no hardware adapter; and the displays.
QVariantMap buildGpuRow();
QVariantMap buildDisplayRow();
