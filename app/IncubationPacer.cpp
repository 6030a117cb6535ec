#include "app/IncubationPacer.h"

IncubationPacer::IncubationPacer(std::chrono::milliseconds slice, QObject *parent)
    : QObject(parent)
    , m_slice(slice)
{
    // A zero interval: the next slice comes on the loop's next turn, after what is already due.
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &IncubationPacer::buildSlice);
}

void IncubationPacer::incubatingObjectCountChanged(int count)
{
    if (count > 0)
        m_turn.start();
    else
        m_turn.stop();
}

void IncubationPacer::buildSlice()
{
    incubateFor(int(m_slice.count()));
    if (incubatingObjectCount() == 0)
        m_turn.stop();
}
