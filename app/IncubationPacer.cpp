#include "app/IncubationPacer.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <atomic>

IncubationPacer::IncubationPacer(std::chrono::milliseconds slice, QObject *parent)
    : QObject(parent)
    , m_slice(slice)
{
    // A zero interval: the next slice comes on the loop's next turn, after what is already due.
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &IncubationPacer::buildSlice);
}

void IncubationPacer::attach(QQmlEngine &engine)
{
    engine.setIncubationController(this);
    // After the event loop has ended no timer fires, so no build starts after this one.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &IncubationPacer::finishAll);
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

void IncubationPacer::finishAll()
{
    // No time limit: the creations run until none is left, those they start on completion
    // (a list's delegates, a page's inner loaders) included.
    std::atomic<bool> building = true;
    while (incubatingObjectCount() > 0)
        incubateWhile(&building);
}

