#include "tools/OverlayWindowHelper.h"

OverlayWindowHelper::OverlayWindowHelper(QObject *parent)
    : QObject(parent)
{
}
