#include "QuickTestTeardown.h"

#include "app/IncubationPacer.h"


QuickTestTeardown::QuickTestTeardown(IncubationPacer &incubation, QObject *parent)
    : QObject(parent)
    , m_incubation(incubation)
{
}

void QuickTestTeardown::release(QObject *object)
{
    if (!object)
        return;
    m_incubation.finishAll();
    // At once: a window left to a later turn of the loop would start building again meanwhile
    // (its warm-up's next page, its dialog layer after the splash's time).
    delete object;
}
