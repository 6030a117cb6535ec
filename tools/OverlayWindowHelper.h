#pragma once

#include <QObject>

// Keeps the floating frame-rate window on top and out of the way of input.
// Placeholder until the overlay lands.
class OverlayWindowHelper : public QObject
{
    Q_OBJECT

public:
    explicit OverlayWindowHelper(QObject *parent = nullptr);
};
