#pragma once

#include <QObject>

// Mouse polling-rate and reaction tests.
// Placeholder until the input tools land.
class InputTools : public QObject
{
    Q_OBJECT

public:
    explicit InputTools(QObject *parent = nullptr);
};
