#include "tools/AutoClicker.h"

AutoClicker::AutoClicker(QObject *parent)
    : QObject(parent)
{
}
