#include "leftovers/GameLeftovers.h"

GameLeftovers::GameLeftovers(QObject *parent)
    : QObject(parent)
{
}
