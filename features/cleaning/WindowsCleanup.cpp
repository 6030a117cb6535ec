#include "features/cleaning/WindowsCleanup.h"

WindowsCleanup::WindowsCleanup(QObject *parent)
    : QObject(parent)
{
}
