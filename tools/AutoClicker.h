#pragma once

#include <QObject>

// The auto clicker with hotkeys and profiles.
// Placeholder until the auto clicker lands.
class AutoClicker : public QObject
{
    Q_OBJECT

public:
    explicit AutoClicker(QObject *parent = nullptr);
};
