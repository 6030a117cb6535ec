#include "FakeNetTools.h"

FakeNetTools::FakeNetTools(QObject *parent)
    : FakeService(parent)
{
    keepDefaults();
}
