#include "FakeAutoClicker.h"

FakeAutoClicker::FakeAutoClicker(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}
